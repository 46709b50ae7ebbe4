// Other programs: commands run through /bin/sh, programs started directly, and where the running
// executable lives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Runs a command line through "/bin/sh -c"; an empty command runs an interactive shell. With
// wait: the exit status (128 + signal for a command killed by a signal); without: 0. -1 when
// the shell could not be started.
int32_t platform_shell_run(const std::string& command, bool wait);

// Starts a program file with its arguments. With wait: its exit status; without: 0. -1 when
// the system refuses the start (no such file, not executable).
int32_t platform_program_start(const std::string& path, const std::vector<std::string>& args,
                               bool wait);

// Children started without waiting: how many have ended since the last call (they are reaped),
// and whether any is still running.
int32_t platform_unwaited_reap();
bool platform_unwaited_running();

// Full path of the running executable, or empty when the system cannot tell.
std::string platform_executable_path();

// The folder of a path: cut at the last slash (removed; a folder of its own for the root); a
// path without a slash stays whole.
std::string platform_folder_of(const std::string& path);

// True for a file the caller may execute.
bool platform_is_executable(const std::string& path);

// Full path of an executable file of that name found on PATH, or empty.
std::string platform_path_search(const std::string& name);
