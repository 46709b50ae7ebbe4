// Running commands and other programs through the command interpreter (/bin/sh here).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct StringDesc;

// Options of run_shell and run_shell_value.
constexpr int32_t kShellHide = 1;    // no visible console (every command runs without one here)
constexpr int32_t kShellNoWait = 2;  // start it and go on

// Runs a command (an empty one opens an interactive interpreter) while the frame builder holds.
void run_shell(const StringDesc* command, int32_t options);
// The same; the exit code (0 when not waiting), or 1 when the command could not be started.
int32_t run_shell_value(const StringDesc* command, int32_t options);

// Starts a program file with its arguments as they are, no command interpreter between, and
// waits for it while the frame builder holds: for commands built from a program's data, whose
// characters must not reach a shell. The exit code, or 1 when it could not be started.
int32_t run_program_value(const std::string& path, const std::vector<std::string>& args);

// 1 when the command interpreter can be started (asked once, then remembered), else 0.
int32_t command_interpreter_available();
// Whether the word, upper-cased, is one of the interpreter's internal commands.
bool is_interpreter_command(const StringDesc* word);
