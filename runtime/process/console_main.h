// The process of a program that runs with the console alone: no window, no X display.
#pragma once
#include "process/threads.h"

// runtime_main for a program on the console: the same start-up, then the console as the
// screen (printing writes standard output, the input statement reads standard input, errors
// and the end prompt use the terminal), the workers, and no window. The frame thread still
// ends the run.
[[noreturn]] int runtime_main_console(int argc, char** argv, ProgramEntry entry);
