// The imaging display test's picture.
#include "imaging_scene.h"

#include <string>

#include "graphics/font_load.h"
#include "graphics/image_copy.h"
#include "screen/image.h"
#include "screen/image_handles.h"
#include "screen/screen_mode.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

// Builds the picture in call order: the 32-bit page becomes the screen, then is the destination of
// the sprite copies and the page the font is bound to.
void draw_imaging_scene() {
  const int32_t screen = image_new(640, 480, 32, 1);
  screen_set(screen, 0, 0, 0, 0, kScreenModeGiven);
  // An 8 x 8 sprite in four colours with a clear key, scaled to 24 x 24 twice, once mirrored.
  const int32_t sprite = image_new(8, 8, 13, 1);
  Image* s = image_at(-sprite);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x)
      s->pixels[y * 8 + x] = uint8_t(x + y < 4 ? 0 : 9 + (x / 2 + y) % 4);
  }
  s->key_colour = 0;
  source_set(sprite);
  dest_set(screen);
  // The whole sprite goes into 40..63 on both axes, 24 pixels for 8, three to one; the second copy
  // gives its x corners right to left, which mirrors it.
  image_copy(40, 40, 63, 63, 0, 0, 0, 0, kCopyDestGiven | kCopyDestSecondGiven);
  image_copy(120, 40, 97, 63, 0, 0, 0, 0, kCopyDestGiven | kCopyDestSecondGiven);
  const std::string file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const int32_t font = font_load(string_literal_z(file.c_str()), 32, nullptr, 0);
  font_set(font, screen, 1);
  Image* page = image_at(-screen);
  // Colours carry 0xFF in the top byte; the display test compares 0xFFFF55 ink and 0x000040
  // background after masking to 24 bits.
  page->fg = 0xFFFFFF55;
  page->bg = 0xFF000040;
  page->cursor_row = 4;
  page->cursor_col = 41;
  print_string(string_literal_z("Outline text"), 0);
}
