// The program's command line: the arguments the process was started with, which a chained
// program's start check shortens by the chain file's tag.
#pragma once

struct StringDesc;

// The command-line arguments after the program name, joined with single spaces (permanent).
extern StringDesc* command_line_text;

// Builds command_line_text from the process's arguments (none without argv).
void command_line_build(int argc, char** argv);

// The program's command-line function: a new temporary copy of command_line_text.
StringDesc* command_line_get();
