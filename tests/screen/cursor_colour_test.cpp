// Colours by mode, clearing, cursor placement with the one-time 80x50 switch, the print window.
#include <array>
#include <functional>

#include "screen/cursor_colour.h"
#include "screen/image_handles.h"
#include "screen/text_output.h"
#include "screen_fixture.h"

namespace {

// With the default line_end of 0 the cursor stays after the text. After 80 characters the move to
// the next row is left as a deferred wrap, as CursorOnlyMoveKeepsTheDeferredWrapForTheNextRow
// shows.
void print(const std::string& s, int32_t line_end = 0) {
  const StringDesc d = text_of(s);
  print_string(&d, line_end);
}

// Both the row flag and the column flag are passed, so both values are checked and set. The shape
// arguments are zero and unflagged.
void place(int32_t row, int32_t col) {
  cursor_place(row, col, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
}

// Makes dest_image an image of the mode: the screen for 0-13, a program image for 256 and 32.
void dest_of_mode(int32_t mode) {
  // Modes 256 and 32 are image modes, not screen modes. A mode-12 screen is set first, then a
  // 64x32 image of the asked mode becomes the destination.
  if (mode == 256 || mode == 32) {
    screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
    dest_set(image_new(64, 32, mode, 1));
  } else if (mode != dest_image->mode || mode != 0) {
    screen_set(mode, 0, 0, 0, 0, kScreenModeGiven);
  }
}

// Describes one colour_set call. accepted means no error is left behind.
struct ColourCase {
  int32_t mode;
  uint32_t fg, bg;
  int32_t flags;
  bool accepted;
};

// Error 5 marks a refusal. The cases give each mode's bounds. Mode 32 takes any 32-bit fg or bg.
// Modes 256 and 13 take 0-255, and mode 12 takes 0-15. Mode 11 takes 0-1. Mode 10 takes fg 0-3 and
// bg 0-8. Mode 9 takes fg 0-15 and bg 0-63. Modes 8 and 7 take 0-15. Mode 2 takes fg 0-1 and bg
// 0-15. Mode 1 takes fg 0-15 and even a bg of 0xFFFFFFFF. Mode 0 takes fg 0-31 and bg 0-15. Only
// mode 0 accepts a border.
TEST_F(ScreenTest, ColourSetAcceptsAndRefusesByMode) {
  constexpr int32_t F = kColourFgGiven, B = kColourBgGiven, X = kColourBorderGiven;
  const ColourCase cases[] = {
      {32, 0xFFFFFFFF, 0x12345678, F | B, true},
      {32, 1, 1, X, false},
      {256, 255, 255, F | B, true},
      {256, 256, 0, F, false},
      {256, 0, 256, B, false},
      {256, 1, 1, F | X, false},
      {13, 255, 255, F | B, true},
      {13, 256, 0, F, false},
      {13, 0, 256, B, false},
      {13, 1, 0, X, false},
      {12, 15, 15, F | B, true},
      {12, 16, 0, F, false},
      {12, 0, 16, B, false},
      {12, 7, 0, F | B | X, false},
      {11, 1, 1, F | B, true},
      {11, 2, 0, F, false},
      {11, 0, 2, B, false},
      {11, 0, 0, X, false},
      {10, 3, 8, F | B, true},
      {10, 4, 0, F, false},
      {10, 0, 9, B, false},
      {10, 0, 0, X, false},
      {9, 15, 63, F | B, true},
      {9, 16, 0, F, false},
      {9, 0, 64, B, false},
      {9, 0, 0, X, false},
      {8, 15, 15, F | B, true},
      {8, 16, 0, F, false},
      {8, 0, 16, B, false},
      {8, 0, 0, X, false},
      {7, 15, 15, F | B, true},
      {7, 16, 0, F, false},
      {7, 0, 16, B, false},
      {7, 0, 0, X, false},
      {2, 1, 15, F | B, true},
      {2, 2, 0, F, false},
      {2, 0, 16, B, false},
      {2, 0, 0, X, false},
      {1, 15, 0xFFFFFFFF, F | B, true},
      {1, 16, 0, F, false},
      {1, 0, 0, X, false},
      {0, 31, 15, F | B, true},
      {0, 32, 0, F, false},
      {0, 0, 16, B, false},
      {0, 3, 0, F | X, true},
      {0, 0xFFFFFFFF, 0, F, false},
      {12, 0xFFFFFFFF, 0, F, false},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << c.mode << " fg " << c.fg << " bg " << c.bg << " flags " << c.flags);
    // Each case starts from a fresh screen, so colours and palettes left by the previous case
    // cannot hide a refusal.
    screen_init();
    dest_of_mode(c.mode);
    ASSERT_EQ(dest()->mode, c.mode);
    const uint32_t fg = dest()->fg, bg = dest()->bg;
    Palette before{};
    // The palette is copied only when the destination has one; otherwise before stays zeroed and
    // is never compared.
    if (dest()->palette) before = *dest()->palette;
    colour_set(c.fg, c.bg, 0, c.flags);
    EXPECT_EQ(take_error(), c.accepted ? 0u : 5u);
    // A refused call must change nothing: fg and bg are unchanged, and the palette's bytes match
    // the snapshot taken before the call.
    if (!c.accepted) {
      EXPECT_EQ(dest()->fg, fg);
      EXPECT_EQ(dest()->bg, bg);
      if (dest()->palette) {
        EXPECT_EQ(std::memcmp(&before, dest()->palette, sizeof before), 0);
      }
    }
  }
}

TEST_F(ScreenTest, ColourSetEffectsByMode) {
  set_mode(12);
  colour_set(7, 0, 0, kColourFgGiven | kColourBgGiven);
  EXPECT_EQ(dest()->fg, 7u);
  EXPECT_EQ(dest()->bg, 0u);
  colour_set(0, 1, 0, kColourBgGiven);
  EXPECT_EQ(dest()->fg, 7u);
  EXPECT_EQ(dest()->bg, 1u);
  // Values with no flag are ignored, so fg stays 7.
  colour_set(9, 9, 0, 0);
  EXPECT_EQ(dest()->fg, 7u);

  set_mode(0);
  screen_init();
  // On mode 0 the background 9 is stored as 1, and the flagged border adds no error.
  colour_set(31, 9, 0, kColourFgGiven | kColourBgGiven | kColourBorderGiven);
  EXPECT_EQ(dest()->fg, 31u);
  EXPECT_EQ(dest()->bg, 1u);

  // On mode 1 the drawing colour reads 3 after the call. The first argument fills palette slot 0:
  // 2 gives 0xFF00AA00 and 0 gives black. The second argument picks the trio in slots 1-3: 1 gives
  // one set and 0 the other.
  set_mode(1);
  const uint32_t* p = dest()->palette->entry;
  colour_set(2, 1, 0, kColourFgGiven | kColourBgGiven);
  EXPECT_EQ(dest()->fg, 3u);
  EXPECT_EQ((std::array<uint32_t, 4>{p[0], p[1], p[2], p[3]}),
            (std::array<uint32_t, 4>{0xFF00AA00, 0xFF00AAAA, 0xFFAA00AA, 0xFFAAAAAA}));
  colour_set(0, 0, 0, kColourFgGiven | kColourBgGiven);
  EXPECT_EQ((std::array<uint32_t, 4>{p[0], p[1], p[2], p[3]}),
            (std::array<uint32_t, 4>{0xFF000000, 0xFF00AA00, 0xFFAA0000, 0xFFAA5500}));

  // On mode 10 the background goes into palette slot 4 as the value 8, while bg itself stays 0.
  set_mode(10);
  colour_set(2, 8, 0, kColourFgGiven | kColourBgGiven);
  EXPECT_EQ(dest()->fg, 2u);
  EXPECT_EQ(dest()->bg, 0u);
  EXPECT_EQ(dest()->palette->entry[4], 8u);

  // On mode 9 a background of 20 is written into palette slot 0 as a colour value.
  set_mode(9);
  colour_set(0, 20, 0, kColourBgGiven);
  EXPECT_EQ(dest()->palette->entry[0], 0xFFAA5500u);

  // The background of modes 2, 7 and 8 is palette slot 0, shared by every page.
  for (int32_t mode : {2, 7, 8}) {
    set_mode(mode);
    // page_ensure(1) creates page 1 before the call. Its palette slot 0 changes too, which shows
    // the palette is shared between pages.
    const Image* second = image_at(page_ensure(1));
    colour_set(1, 4, 0, kColourFgGiven | kColourBgGiven);
    EXPECT_EQ(dest()->fg, 1u) << mode;
    EXPECT_EQ(dest()->bg, 0u) << mode;
    EXPECT_EQ(second->palette->entry[0], 0xFFAA0000u) << mode;
  }
}

// Three calls are refused: fill 16 on mode 12, kind 3 and kind -1. Pixel 0 keeps its 3, so a
// refused clear draws nothing.
TEST_F(ScreenTest, ClearRefusesBadColoursAndKinds) {
  set_mode(12);
  dest()->pixels[0] = 3;
  for (auto [kind, fill, flags] : {std::array<int64_t, 3>{0, 16, kClearColourGiven},
                                   std::array<int64_t, 3>{3, 0, kClearKindGiven},
                                   std::array<int64_t, 3>{-1, 0, kClearKindGiven}}) {
    clear_screen(int32_t(kind), uint32_t(fill), int32_t(flags));
    EXPECT_EQ(take_error(), 5u) << kind << " " << fill;
  }
  EXPECT_EQ(dest()->pixels[0], 3);
}

// An unflagged clear fills the whole page with bg 4 and moves the cursor to 1,1. It sets the pen
// to 320,240, half of 640x480, and resets the turn angle. A flagged colour of 6 is then used
// instead of bg.
TEST_F(ScreenTest, ClearOfTheWholeMode12Page) {
  set_mode(12);
  Image* p = dest();
  std::memset(p->pixels, 9, 640 * 480);
  p->bg = 4;
  p->pen_x = p->pen_y = 1.0f;
  p->turn_angle = 45.0;
  place(12, 30);
  clear_screen(0, 0, 0);
  for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(p->pixels[i], 4) << i;
  EXPECT_EQ(p->cursor_row, 1);
  EXPECT_EQ(p->cursor_col, 1);
  EXPECT_FLOAT_EQ(p->pen_x, 320.0f);
  EXPECT_FLOAT_EQ(p->pen_y, 240.0f);
  EXPECT_EQ(p->turn_angle, 0.0);
  clear_screen(0, 6, kClearColourGiven);
  EXPECT_EQ(p->pixels[640 * 480 - 1], 6);
}

// Kind 2 clears the print window's rows only. The window ends at text row 29, and 29 rows of 16
// pixels make 464 pixel rows, so rows 464-479 keep 9. The pen is not moved.
TEST_F(ScreenTest, ClearKindTwoOnMode12ClearsTheWindowRowsOnly) {
  set_mode(12);
  Image* p = dest();
  std::memset(p->pixels, 9, 640 * 480);
  p->pen_x = 5.0f;
  clear_screen(2, 0, kClearKindGiven);
  for (int32_t y = 0; y < 464; ++y) ASSERT_EQ(pixel(p, 639, y), 0) << y;
  for (int32_t y = 464; y < 480; ++y) ASSERT_EQ(pixel(p, 0, y), 9) << y;
  EXPECT_FLOAT_EQ(p->pen_x, 5.0f);
}

// With coord_mode 1 the default clear fills only the inclusive box 10-19 by 20-29. This clear also
// moves the pen, unlike kind 2.
TEST_F(ScreenTest, ClearWithAViewFillsTheViewBoxOnly) {
  set_mode(12);
  Image* p = dest();
  p->coord_mode = 1;
  p->clip_x1 = 10;
  p->clip_y1 = 20;
  p->clip_x2 = 19;
  p->clip_y2 = 29;
  p->world_x1 = 0;
  p->world_y1 = 0;
  p->world_x2 = 639;
  p->world_y2 = 479;
  clear_screen(0, 5, kClearColourGiven);
  EXPECT_EQ(pixel(p, 10, 20), 5);
  EXPECT_EQ(pixel(p, 19, 29), 5);
  EXPECT_EQ(pixel(p, 9, 20), 0);
  EXPECT_EQ(pixel(p, 20, 29), 0);
  EXPECT_EQ(pixel(p, 15, 30), 0);
  EXPECT_FLOAT_EQ(p->pen_x, 5.0f);
  // Kind 0 ignores the view.
  clear_screen(0, 7, kClearKindGiven | kClearColourGiven);
  EXPECT_EQ(pixel(p, 0, 0), 7);
}

// The window is rows 5-10. With no kind given, rows 5, 10 and 25 are cleared and row 1 is kept.
// Kind 0 clears all rows, kind 1 clears no text, and kind 2 clears the window only. Each cleared
// cell gets attribute 0x37, which is (3 << 4) | 7.
TEST_F(ScreenTest, TextClearKinds) {
  struct Case {
    int32_t kind;                 // -1: not given
    std::array<bool, 4> cleared;  // rows 1, 5, 10, 25 with window 5-10
  };
  const Case cases[] = {{-1, {false, true, true, true}},
                        {0, {true, true, true, true}},
                        {1, {false, false, false, false}},
                        {2, {false, true, true, false}}};
  for (const Case& c : cases) {
    screen_init();
    for (int32_t row : {1, 5, 10, 25}) {
      place(row, 1);
      print("x");
    }
    print_window_set(5, 10, 1);
    clear_screen(c.kind, 3, (c.kind >= 0 ? kClearKindGiven : 0) | kClearColourGiven);
    const int32_t rows[4] = {1, 5, 10, 25};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(cell_char(dest(), rows[i], 1), c.cleared[i] ? ' ' : 'x')
          << "kind " << c.kind << " row " << rows[i];
      if (c.cleared[i]) {
        EXPECT_EQ(cell_attr(dest(), rows[i], 1), 0x37);
      }
    }
    EXPECT_EQ(cell_char(dest(), 11, 1), ' ');
    // The cursor ends at the window's top in every case, even for kind 1, which clears nothing.
    EXPECT_EQ(dest()->cursor_row, 5);
  }
}

TEST_F(ScreenTest, ThirtyTwoBitClearStoresTheColourAsIs) {
  set_mode(12);
  dest_set(image_new(8, 8, 32, 1));
  clear_screen(0, 0x00123456, kClearColourGiven);
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(dest()->pixels)[63], 0x00123456u);
  EXPECT_EQ(dest()->blend_off, 0);
}

// A mode-12 page has 30 rows of 80 columns, numbered from 1. A column given alone keeps the row. A
// refused call leaves the cursor at 2,2, and the height stays 480, so a graphics page never
// switches size.
TEST_F(ScreenTest, CursorPlacementLimitsOnMode12) {
  set_mode(12);
  struct Case {
    int32_t row, col, flags;
    bool accepted;
  };
  constexpr int32_t R = kCursorRowGiven, C = kCursorColGiven;
  const Case cases[] = {{30, 80, R | C, true}, {29, 1, R | C, true}, {31, 1, R | C, false},
                        {1, 81, R | C, false}, {0, 1, R | C, false}, {5, 0, R | C, false},
                        {-3, 1, R, false},     {1, 80, C, true}};
  for (const Case& c : cases) {
    place(2, 2);
    cursor_place(c.row, c.col, 0, 0, 0, c.flags);
    EXPECT_EQ(take_error(), c.accepted ? 0u : 5u) << c.row << "," << c.col;
    if (c.accepted) {
      if (c.flags & R) {
        EXPECT_EQ(dest()->cursor_row, c.row);
      }
      EXPECT_EQ(dest()->cursor_col, c.col);
    } else {
      EXPECT_EQ(dest()->cursor_row, 2);
      EXPECT_EQ(dest()->cursor_col, 2);
    }
  }
  EXPECT_EQ(dest()->height, 480);
}

// Visibility and the shape lines reach all eight text pages. A later call that gives only the end
// line keeps the start line.
TEST_F(ScreenTest, CursorShapeAndVisibilityReachEveryTextPage) {
  cursor_place(0, 0, 1, 6, 7, kCursorShownGiven | kCursorStartGiven | kCursorEndGiven);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(page(i)->cursor_shown, 1) << i;
    EXPECT_EQ(page(i)->cursor_start_line, 6) << i;
    EXPECT_EQ(page(i)->cursor_end_line, 7) << i;
  }
  cursor_place(0, 0, 0, 0, 2, kCursorEndGiven);
  EXPECT_EQ(page(5)->cursor_start_line, 6);
  EXPECT_EQ(page(5)->cursor_end_line, 2);
  struct Bad {
    int32_t shown, start, end, flags;
  };
  // A bad shown value (not 0 or 1) or a bad shape line (outside 0-31) refuses the whole call, so
  // the row and column in the same call are not applied.
  for (const Bad& b : {Bad{2, 0, 0, kCursorShownGiven}, Bad{-1, 0, 0, kCursorShownGiven},
                       Bad{0, 32, 0, kCursorStartGiven}, Bad{0, 0, 32, kCursorEndGiven},
                       Bad{0, -1, 0, kCursorStartGiven}}) {
    place(3, 3);
    cursor_place(9, 9, b.shown, b.start, b.end, b.flags | kCursorRowGiven | kCursorColGiven);
    EXPECT_EQ(take_error(), 5u) << b.flags;
    EXPECT_EQ(dest()->cursor_row, 3);
  }
  EXPECT_EQ(dest()->cursor_shown, 1);
  EXPECT_EQ(dest()->cursor_start_line, 6);
}

TEST_F(ScreenTest, CursorOnlyMoveKeepsTheDeferredWrapForTheNextRow) {
  print(std::string(80, 'x'));
  // A call that only flags visibility keeps the deferred wrap, so the next "y" lands at row 2,
  // column 1.
  cursor_place(0, 0, 1, 0, 0, kCursorShownGiven);
  EXPECT_EQ(dest()->wrap_pending, 2);
  print("y");
  EXPECT_EQ(cell_char(dest(), 2, 1), 'y');
  print(std::string(79, 'x'));
  place(0, 4);
  cursor_place(5, 0, 0, 0, 0, kCursorColGiven);
  EXPECT_EQ(take_error(), 5u);
  // A valid column-only move drops the pending wrap.
  cursor_place(5, 5, 0, 0, 0, kCursorColGiven);
  EXPECT_EQ(dest()->wrap_pending, 0);
}

// On the start-up 80x25 screen, placing the cursor at row 40 switches to 80x50 with the 8-line
// font. The switch keeps the colours, the text of rows 1-25 and attribute 0x1E, which is (1 << 4)
// | 14. tall_text_auto drops to 0, so this happens only once, and row 51 is still refused
// afterwards.
TEST_F(ScreenTest, MoveBelowTheStartupScreenSwitchesTo80x50Once) {
  colour_set(14, 1, 0, kColourFgGiven | kColourBgGiven);
  place(1, 1);
  print("kept");
  place(25, 1);
  print("bottom");
  place(40, 12);
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(dest()->width, 80);
  EXPECT_EQ(dest()->height, 50);
  EXPECT_EQ(dest()->font, 8);
  EXPECT_EQ(dest()->cursor_row, 40);
  EXPECT_EQ(dest()->cursor_col, 12);
  EXPECT_EQ(dest()->fg, 14u);
  EXPECT_EQ(dest()->bg, 1u);
  EXPECT_EQ(tall_text_auto, 0);
  EXPECT_EQ(screen_row_text(dest(), 1).substr(0, 5), "kept ");
  EXPECT_EQ(screen_row_text(dest(), 25).substr(0, 7), "bottom ");
  EXPECT_EQ(cell_attr(dest(), 1, 1), 0x1E);
  EXPECT_EQ(screen_row_text(dest(), 26), std::string(80, ' '));
  place(49, 1);
  EXPECT_EQ(take_error(), 0u);
  place(50, 80);
  EXPECT_EQ(take_error(), 0u);
  place(51, 1);
  EXPECT_EQ(take_error(), 5u);
}

// Row 51 is past the 50 rows of the tall screen, so the move is refused and the screen stays at 25
// rows. The one-time switch is still spent, so a later row 30 is refused as well.
TEST_F(ScreenTest, TallSwitchIsRefusedBeyondFiftyRowsButStillUsedUp) {
  place(51, 1);
  EXPECT_EQ(take_error(), 5u);
  EXPECT_EQ(tall_text_auto, 0);
  EXPECT_EQ(dest()->height, 25);
  place(30, 1);
  EXPECT_EQ(take_error(), 5u);
  EXPECT_EQ(dest()->height, 25);
}

// A mode-only screen_set keeps the switch available, but a call that flags the active page ends
// it.
TEST_F(ScreenTest, AnyOtherScreenSetEndsTheTallSwitch) {
  screen_set(0, 0, 0, 0, 0, kScreenModeGiven);
  EXPECT_EQ(tall_text_auto, 1);
  screen_set(0, 0, 1, 0, 0, kScreenActiveGiven);
  EXPECT_EQ(tall_text_auto, 0);
  place(30, 1);
  EXPECT_EQ(take_error(), 5u);
}

TEST_F(ScreenTest, PrintWindow) {
  set_mode(12);
  print(std::string(80, 'x'));
  // With no flags the window becomes rows 1-30, the cursor goes to 1,1, and the wrap left by the
  // 80 x's is cleared.
  print_window_set(0, 0, 0);
  EXPECT_EQ(dest()->print_top, 1);
  EXPECT_EQ(dest()->print_bottom, 30);
  EXPECT_EQ(dest()->cursor_row, 1);
  EXPECT_EQ(dest()->cursor_col, 1);
  EXPECT_EQ(dest()->wrap_pending, 0);
  // Three windows are refused: top above bottom, top 0, and bottom 31. The window's bottom stays
  // at 30.
  for (auto [top, bottom] : {std::pair{5, 3}, std::pair{0, 5}, std::pair{3, 31}}) {
    print_window_set(top, bottom, 1);
    EXPECT_EQ(take_error(), 5u) << top << "-" << bottom;
  }
  EXPECT_EQ(dest()->print_bottom, 30);
  place(8, 8);
  print_window_set(3, 10, 1);
  EXPECT_EQ(dest()->print_top, 3);
  EXPECT_EQ(dest()->print_bottom, 10);
  EXPECT_EQ(dest()->cursor_row, 3);
  EXPECT_EQ(dest()->cursor_col, 1);
  // A row above the window is refused; the screen's last row stays reachable.
  place(2, 1);
  EXPECT_EQ(take_error(), 5u);
  place(30, 1);
  EXPECT_EQ(take_error(), 0u);
  place(20, 1);
  EXPECT_EQ(take_error(), 5u);
}

}  // namespace
