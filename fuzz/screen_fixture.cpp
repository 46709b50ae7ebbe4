// Screen steps shared by the screen-state and chain-file targets.
#include "screen_fixture.h"

#include <string>

#include "errors/errors.h"
#include "fuzz_support.h"
#include "screen/cursor_colour.h"
#include "screen/image.h"
#include "screen/image_handles.h"
#include "screen/screen_dump.h"
#include "screen/screen_mode.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

// Sets mode 0 with the mode, active and visible pages given. It then frees every live image from
// slot 2 up that does not own a screen page. The result of each free is read and not checked.
void screen_fresh() {
  screen_set(0, 0, 0, 0, 0, kScreenModeGiven | kScreenActiveGiven | kScreenVisibleGiven);
  fuzz_check(fuzz_statement_end() == 0, "back to mode 0");
  for (uint32_t slot = 2; slot < image_slot_count(); ++slot) {
    if (image_slot_live(int32_t(slot)) && !(image_at(int32_t(slot))->owns & kOwnsScreenPage)) {
      image_free(-int32_t(slot), 1);
      fuzz_statement_end();
    }
  }
}

// Both dest_image and visible_image must be live with a positive size and pixels. The print window
// and cursor must be sane, and printing and clearing must raise nothing. The screen_dump result is
// discarded; the call only has to run.
void screen_check_usable() {
  for (const ImageRef* ref : {&dest_image, &visible_image}) {
    const int32_t slot = ref->slot_get();
    fuzz_check(image_slot_live(slot), "the screen's image is live");
    const Image* im = image_at(slot);
    fuzz_check(im->width > 0 && im->height > 0 && im->pixels != nullptr, "the screen has a shape");
  }
  const Image* im = dest_image.get();
  const int32_t rows = im->is_text ? im->height : im->height / 8;
  fuzz_check(im->print_top >= 1 && im->print_top <= im->print_bottom, "print window");
  fuzz_check(im->cursor_row >= 1 && im->cursor_col >= 1, "cursor at or after the top left");
  (void)rows;
  // Printing, a single character and a clear each go through the restored state.
  print_string(string_literal_z("after the block"), 1);
  put_char('x');
  fuzz_check(fuzz_statement_end() == 0, "printing on the restored screen");
  clear_screen(0, 0, 0);
  fuzz_check(fuzz_statement_end() == 0, "clearing the restored screen");
  (void)screen_dump(dest_image.get());
}
