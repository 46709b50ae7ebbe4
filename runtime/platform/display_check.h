// The window's first need: an X display to open.
#pragma once

// Opens the X display the window will use and closes it again. Without one, says so on standard
// error, naming the display tried (or that none is set), and ends the process at once with
// kExitNoDisplay.
void platform_display_require();
