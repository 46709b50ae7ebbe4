// Checking for an X display before any of the run starts.
#include "platform/display_check.h"

#include <X11/Xlib.h>
#include <errno.h>

#include <cstdio>
#include <cstdlib>

#include "platform/exit.h"

void platform_display_require() {
  // A null name opens the display named by the DISPLAY environment variable.
  Display* d = XOpenDisplay(nullptr);
  if (d) {
    // The connection only proves a display can be opened, so it is closed at once.
    XCloseDisplay(d);
    return;
  }
  const char* name = std::getenv("DISPLAY");
  if (name && name[0] != 0) {
    // program_invocation_short_name is the GNU extension holding the program's base name.
    std::fprintf(stderr, "%s: cannot open the X display \"%s\"; the program needs one\n",
                 program_invocation_short_name, name);
  } else {
    std::fprintf(stderr, "%s: no X display is set (DISPLAY is %s); the program needs one\n",
                 program_invocation_short_name, name ? "empty" : "not set");
  }
  // This call never returns.
  platform_exit(kExitNoDisplay);
}
