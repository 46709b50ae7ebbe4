// The process: start-up in order, the worker threads, then the window's event loop.
#pragma once
#include <string>

#include "core/threads.h"

struct StringDesc;

// The command-line arguments after the program name, joined with single spaces (permanent).
extern StringDesc* command_line_text;

// Every start-up step before the workers, in order: network lists, frame ring, event presets,
// current directory, stores and ConvMemory, shared strings, command line, clocks, keyboard,
// key ring and mouse queue, palettes, glyphs and text mode 0. Without argv (tests and tools)
// the current directory stays and the command line is empty.
void runtime_prepare(int argc, char** argv);

// Start-up, the workers with entry as the program logic, then the window for good.
int runtime_main(int argc, char** argv, ProgramEntry entry);

// The program's command-line function: a new temporary copy of command_line_text.
StringDesc* command_line_get();

// The folder of an executable path: cut at the last slash (removed; a folder of its own for
// the root); a path without a slash stays whole.
std::string executable_folder(const std::string& path);
