// The process: start-up in order, the worker threads, then the window's event loop.
#pragma once
#include "process/threads.h"

// Every start-up step before the workers, in order: the error dialog as the checkpoint's
// report, network lists, frame ring, event presets, current directory, stores and ConvMemory,
// shared strings, command line, clocks, keyboard, key ring and mouse queue, palettes, glyphs
// and text mode 0. Without argv (tests and tools) the current directory stays and the command
// line is empty.
void runtime_prepare(int argc, char** argv);

// Start-up, the workers with entry as the program logic, then the window for good.
int runtime_main(int argc, char** argv, ProgramEntry entry);
