// The console image, the start-up of a run with the console alone and its end prompt.
#include "console/console.h"

#include <atomic>

#include "console/console_dialog.h"
#include "console/console_output.h"
#include "console/console_terminal.h"
#include "core/output_flush.h"
#include "core/run_state.h"
#include "platform/exit.h"
#include "platform/message_box.h"
#include "screen/image.h"
#include "screen/screen_mode.h"
#include "screen/text_output.h"

namespace {

constexpr int32_t kConsoleColumns = 80;
constexpr int32_t kConsoleRows = 25;
// How often the end prompt's wait looks at shutdown.
constexpr int32_t kKeyPollMs = 25;

int32_t console_slot = 0;
std::atomic<bool> only{false};
std::atomic<bool> exit_hook_added{false};

}  // namespace

int32_t console_handle() {
  if (console_slot != 0 && image_slot_live(console_slot) && image_at(console_slot)->to_console) {
    return -console_slot;
  }
  const int32_t slot = image_create(kConsoleColumns, kConsoleRows, 0);
  if (slot == 0) return -1;
  image_at(slot)->to_console = 1;
  console_slot = slot;
  console_print_hook_set(console_print);
  // What a program printed is on its way before it waits: a log read through a pipe follows the
  // program instead of arriving at its end.
  output_flush_hook_add(console_flush);
  terminal_sigpipe_guard();
  if (!exit_hook_added.exchange(true)) platform_exit_hook_add(console_output_finish);
  return -slot;
}

void console_only_start() {
  only.store(true, std::memory_order_relaxed);
  const int32_t handle = console_handle();
  if (handle < -1) screen_set(handle, 0, 0, 0, 0, kScreenModeGiven);
  message_box_set_backend(console_message_box);
}

bool console_only() {
  return only.load(std::memory_order_relaxed);
}

void console_end_prompt() {
  console_flush();
  const int in = terminal_in_fd();
  if (!console_output_is_terminal() || !terminal_is_tty(in) || console_output_broken()) return;
  {
    // Keys typed before the prompt do not answer it: the key mode drops them, so it begins
    // before the prompt shows.
    TerminalKeyMode keys(in);
    if (console_column() != 1) console_write_raw("\n", 1);
    console_write_raw("Press any key to continue", 25);
    for (;;) {
      if (shutting_down.load(kRelaxed)) break;
      const TerminalWait w = terminal_wait_input(in, kKeyPollMs);
      if (w == TerminalWait::timeout) continue;
      if (w == TerminalWait::closed) break;
      // A key sends one to a few bytes; they all answer the prompt.
      unsigned char bytes[16];
      if (terminal_read(in, bytes, sizeof bytes) != -2) break;
    }
  }
  console_write_raw("\n", 1);
  console_column_reset();
}

void console_reset_for_test() {
  console_slot = 0;
  only.store(false, std::memory_order_relaxed);
  console_output_reset();
}
