// The end-to-end program's screens.
#include "scenes.h"

#include "screen/cursor_colour.h"
#include "screen/screen_mode.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

namespace {

// Sets both colours before each print, with both flags so that each line's colours are passed in
// explicitly, then prints the text with the same second argument for every line.
void line(uint32_t fg, uint32_t bg, const char* text) {
  colour_set(fg, bg, 0, kColourFgGiven | kColourBgGiven);
  print_string(string_literal_z(text), 1);
}

}  // namespace

// Draws on whatever screen is current and makes no screen_set call, so these lines land on the
// start-up screen; the tests build this frame headless and compare it with the window pixel for
// pixel.
void draw_start_scene() {
  line(14, 1, "Start-up text screen: yellow on blue");
  line(10, 0, "light green on black, with box drawing: \xC9\xCD\xCD\xBB \xB0\xB1\xB2\xDB");
  line(7, 0, "");
  line(15, 4, "white on red at row 4");
}

// The mode switch comes first so that every line after it is printed on the new mode 12 screen.
void draw_game_scene() {
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  line(7, 0, "Mode 12, light grey on black");
  line(12, 0, "light red");
  line(15, 1, "white on blue");
  line(11, 0, "\x01\x02\x03\x04\x05\x06 glyphs of code page 437");
}
