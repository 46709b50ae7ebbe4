// end_program: the exit prompt on the last row of the visible page and the wait for a key.
#include "process/program_end.h"

#include "console/console.h"
#include "core/run_state.h"
#include "display/frame_build.h"
#include "errors/errors.h"
#include "files/file_statements.h"
#include "input/key_ring.h"
#include "input/key_wait.h"
#include "platform/sleep.h"
#include "screen/cursor_colour.h"
#include "screen/image.h"
#include "screen/image_handles.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

void end_program() {
  program_thread_parked.store(1, kRelaxed);
  file_close_all();
  // From now on the close button and the break key end the run at once.
  program_handles_close.store(0, kRelaxed);
  if (console_only()) {
    // The prompt and its key belong to the terminal.
    console_end_prompt();
    program_end_request();
    park_program_thread();
  }
  dest_set(visible_get());
  const int32_t rows = image_text_rows(dest_image.get());
  print_window_set(rows, rows, 1);
  print_string(empty_string, 1);
  print_string(string_literal_z("Press any key to continue"), 0);
  const uint32_t mark = temp_mark();
  // Keys typed before the prompt was shown do not answer it. No more than a full ring's worth
  // are dropped: later ones came after the prompt, and a flood of them must not hold it off.
  for (int32_t dropped = 0; dropped < kKeyRingKeys; ++dropped) {
    if (read_key()->length == 0) break;
    release_temps(mark, 0);
    platform_sleep(0);
  }
  // A text page blinks and shows its cursor, and mode 10 alternates its colours: the frame
  // thread goes on building their frames. Nothing draws on any other page from here on, so its
  // frame is built once, and the frame thread no longer compares the page 30 times a second
  // while the prompt waits.
  const Image* shown = visible_image.get();
  if (error_is_pending() || shown == nullptr || shown->mode == 0 || shown->mode == 10) {
    auto_display.store(1, std::memory_order_release);
  } else {
    display_now();
  }
  for (;;) {
    // No checkpoint runs here, so a pending attention must not keep the wait awake.
    key_wait(false);
    if (shutting_down.load(kRelaxed)) park_program_thread();
    if (read_key()->length != 0) break;
    release_temps(mark, 0);
  }
  program_end_request();
  park_program_thread();
}
