// The end of the program logic: the exit prompt, then the hand-over to the frame thread.
#pragma once

// Closes the program's files, shows "Press any key to continue" on the last text row of the
// visible page, waits for a key typed after the prompt appeared, and ends the run (exit status
// 0 through the frame thread). Program thread only; never returns.
[[noreturn]] void end_program();
