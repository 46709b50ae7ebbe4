// Shell commands. Every command goes through "/bin/sh -c", which runs built-in commands and
// programs alike; the frame builder is held meanwhile, as it is for another program's console.
#include "files/shell.h"

#include <string>

#include "core/run_state.h"
#include "errors/errors.h"
#include "files/out_of_memory.h"
#include "files/streams.h"
#include "platform/process.h"
#include "platform/sleep.h"
#include "strings/string_store.h"

namespace {

int32_t interpreter_known = -1;

constexpr const char* kInterpreterCommands[] = {
    "ASSOC",  "BREAK", "BCDBOOT", "BCDEDIT", "CALL",     "CD",       "CHDIR", "CLS",
    "COLOR",  "COPY",  "DATE",    "DEFRAG",  "DEL",      "DIR",      "ECHO",  "ENDLOCAL",
    "ERASE",  "FOR",   "FTYPE",   "GOTO",    "GRAFTABL", "IF",       "MD",    "MKDIR",
    "MKLINK", "MOVE",  "PATH",    "PAUSE",   "POPD",     "PROMPT",   "PUSHD", "RD",
    "REM",    "REN",   "RENAME",  "RMDIR",   "SET",      "SETLOCAL", "SHIFT", "START",
    "TIME",   "TITLE", "TYPE",    "VER",     "VERIFY",   "VOL",
};

// The external-command hold: the frame builder makes one last frame, then stops until the
// command is over. Only a running frame builder can answer.
void hold_frames() {
  if (!threads_started.load(kRelaxed) || auto_display.load(kRelaxed) == 0) return;
  shell_hold.store(1, kRelaxed);
  while (shell_hold.load(kRelaxed) != -1 && !shutting_down.load(kRelaxed)) platform_sleep(1);
}

void release_frames() {
  shell_hold.store(0, kRelaxed);
}

// Runs a program while the frame builder is held. The program may have changed any file, so
// text reads look at them afresh.
template <typename Start>
int32_t run_held(Start start, bool waits) try {
  // The program sees what was printed so far.
  file_flush_all();
  hold_frames();
  const int32_t status = start();
  if (!waits) stream_children_started();
  release_frames();
  stream_read_ahead_drop_all();
  return status < 0 ? 1 : status;
} catch (...) {
  release_frames();
  files_store_failed(kFileTransferExhausted);
}

int32_t run(const StringDesc* command, int32_t options) {
  return run_held(
      [&] {
        const std::string text(reinterpret_cast<const char*>(command->text),
                               size_t(command->length));
        return platform_shell_run(text, (options & kShellNoWait) == 0);
      },
      (options & kShellNoWait) == 0);
}

}  // namespace

void run_shell(const StringDesc* command, int32_t options) {
  if (error_is_pending()) return;
  run(command, options);
}

int32_t run_shell_value(const StringDesc* command, int32_t options) {
  if (error_is_pending()) return 0;
  return run(command, options);
}

int32_t run_program_value(const std::string& path, const std::vector<std::string>& args) {
  if (error_is_pending()) return 0;
  return run_held([&] { return platform_program_start(path, args, true); }, true);
}

int32_t command_interpreter_available() {
  if (interpreter_known < 0) interpreter_known = platform_shell_run(":", true) >= 0 ? 1 : 0;
  return interpreter_known;
}

bool is_interpreter_command(const StringDesc* word) {
  std::string upper(reinterpret_cast<const char*>(word->text), size_t(word->length));
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  for (const char* command : kInterpreterCommands) {
    if (upper == command) return true;
  }
  return false;
}
