// Ending the process from any thread.
#pragma once

// Exit statuses besides 0 (every orderly end) and 128 + n (ended by signal n), as the manual
// page lists them.
constexpr int kExitNoDisplay = 69;    // no X display could be opened at start
constexpr int kExitDisplayLost = 74;  // the connection to the X display was lost

// Ends the process with the given status. Standard streams are flushed, then the process ends
// without running atexit handlers, which would tear down the window under the window thread.
[[noreturn]] void platform_exit(int status);

// Registers an action to run first (the window layer parks its thread here). At most a few.
void platform_exit_hook_add(void (*hook)());
