// Start-up of the screen layer in the runtime's start-up order.
#include "screen/screen_init.h"

#include "screen/fonts.h"
#include "screen/image.h"
#include "screen/palettes.h"
#include "screen/screen_mode.h"

void screen_init() {
  font_table_init();
  image_table_init();
  palettes_init();
  glyphs_init();
  screen_set(0, 0, 0, 0, 0, kScreenModeGiven);
  tall_text_auto = 1;
}
