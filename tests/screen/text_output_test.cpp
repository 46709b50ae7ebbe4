// Printing: glyph placement, deferred wrap, tabs, control characters, scrolling, fit checks.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "screen/cursor_colour.h"
#include "screen/image_handles.h"
#include "screen/text_output.h"
#include "screen_fixture.h"

namespace {

void print(const std::string& s, int32_t line_end = 0) {
  // A nonzero line_end adds a line break after the text.
  const StringDesc d = text_of(s);
  print_string(&d, line_end);
}

void fit_check(int32_t length) {
  // The string's content does not matter for the check, only its length.
  const std::string s(size_t(length), 'f');
  const StringDesc d = text_of(s);
  print_fit_check(&d);
}

std::vector<uint8_t> rom_font_8x16() {
  const auto file =
      std::filesystem::path(__FILE__).parent_path() / "../../tools/fonts/vga-8x16.bin";
  std::ifstream in(file, std::ios::binary);
  // A missing file gives an empty vector, which the caller's size check catches.
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

TEST_F(ScreenTest, TitleLineIsDrawnWithExactlyTheRomGlyphs) {
  const std::vector<uint8_t> rom = rom_font_8x16();
  ASSERT_EQ(rom.size(), 4096u);
  set_mode(12);
  colour_set(7, 0, 0, kColourFgGiven);
  cursor_place(6, 25, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  const std::string title = "Gullmarsh";
  print(title);
  ASSERT_EQ(error_pending, 0u);

  const Image* p = dest();
  // Cell row 6 starts at pixel row (6-1)*16 = 80 and column 25 at pixel 24*8 = 192. Each glyph row
  // is the ROM byte with the leftmost pixel in the high bit: set pixels take colour 7 and the rest
  // take 0.
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      uint8_t want = 0;
      const int32_t cell = x / 8 - 24;
      if (y >= 80 && y < 96 && cell >= 0 && cell < int32_t(title.size())) {
        const uint8_t bits = rom[uint8_t(title[size_t(cell)]) * 16 + (y - 80)];
        want = (bits >> (7 - x % 8)) & 1 ? 7 : 0;
      }
      ASSERT_EQ(pixel(p, x, y), want) << "x " << x << " y " << y << "\n" << screen_dump(p);
    }
  }
  // 24 + 9 + 47 = 80 columns. The cursor ends at 25 + 9 = 34.
  EXPECT_EQ(screen_row_text(p, 6), std::string(24, ' ') + title + std::string(47, ' '));
  EXPECT_EQ(p->cursor_row, 6);
  EXPECT_EQ(p->cursor_col, 34);
}

// The start-up text screen and the mode 12 page wrap the same way.
class WrapTest : public ScreenTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  // Parameter 0 keeps the start-up text screen, and 12 switches to mode 12. Both start at row 5,
  // column 1.
  void SetUp() override {
    ScreenTest::SetUp();
    if (GetParam() != 0) set_mode(GetParam());
    cursor_place(5, 1, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  }
  static std::string row(int32_t r) { return screen_row_text(dest(), r); }
};

TEST_P(WrapTest, EightyCharactersDeferTheLineBreak) {
  // A full row leaves the cursor on column 80 with the wrap deferred. The cursor queries already
  // report where the next character would go, 6,1.
  print(std::string(80, 'x'));
  EXPECT_EQ(dest()->cursor_row, 5);
  EXPECT_EQ(dest()->cursor_col, 80);
  EXPECT_EQ(dest()->wrap_pending, 1);
  EXPECT_EQ(cursor_row_get(), 6);
  EXPECT_EQ(cursor_col_get(), 1);
  EXPECT_EQ(row(5), std::string(80, 'x')) << screen_dump(dest());

  // An empty print with a line break makes exactly one.
  print("", 1);
  EXPECT_EQ(dest()->cursor_row, 6);
  EXPECT_EQ(dest()->cursor_col, 1);
  EXPECT_EQ(dest()->wrap_pending, 0);
}

TEST_P(WrapTest, NextPrintAfterADeferredWrapStartsOnTheNextRow) {
  print(std::string(80, 'x'));
  // The deferred wrap is taken before the next character, so "yz" starts on row 6.
  print("yz");
  EXPECT_EQ(row(6).substr(0, 3), "yz ");
  EXPECT_EQ(dest()->cursor_row, 6);
  EXPECT_EQ(dest()->cursor_col, 3);
}

TEST_P(WrapTest, EightyCharactersWithLineEndBreakOnce) {
  print(std::string(80, 'x'), 1);
  EXPECT_EQ(dest()->cursor_row, 6);
  EXPECT_EQ(dest()->cursor_col, 1);
  EXPECT_EQ(dest()->wrap_pending, 0);
}

TEST_P(WrapTest, TheEightyFirstCharacterGoesToTheNextRow) {
  // The 81st character resolves the deferred wrap and lands on row 6, column 1.
  print(std::string(80, 'x') + "q");
  EXPECT_EQ(row(6).substr(0, 2), "q ");
  EXPECT_EQ(dest()->cursor_row, 6);
  EXPECT_EQ(dest()->cursor_col, 2);
  EXPECT_EQ(dest()->wrap_pending, 0);
}

TEST_P(WrapTest, ClearKeepsADeferredWrap) {
  print(std::string(80, 'x'));
  // Clearing homes the cursor but keeps the deferred wrap, so the next character lands on row 2
  // and row 1 stays blank.
  clear_screen(0, 0, 0);
  EXPECT_EQ(dest()->wrap_pending, 1);
  print("k");
  EXPECT_EQ(row(2).substr(0, 2), "k ");
  EXPECT_EQ(row(1), std::string(80, ' '));
}

TEST_P(WrapTest, CursorQueriesOnTheWindowsLastRow) {
  // On the window's last row, the pending wrap would scroll, so the query reports that same row,
  // not the one below it.
  cursor_place(dest()->print_bottom, 1, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  print(std::string(80, 'x'));
  EXPECT_EQ(cursor_row_get(), dest()->print_bottom);
  EXPECT_EQ(cursor_col_get(), 1);
}

TEST_P(WrapTest, TabStops) {
  struct Case {
    int32_t from, to;
  };
  // Stops lie at columns 8k+1. From 1 or 8 the tab goes to 9, from 9 or 12 to 17, and from 65 to
  // 73.
  for (const Case& c : {Case{1, 9}, Case{8, 9}, Case{9, 17}, Case{12, 17}, Case{65, 73}}) {
    cursor_place(5, c.from, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
    print("\t");
    EXPECT_EQ(dest()->cursor_col, c.to) << c.from;
    EXPECT_EQ(dest()->wrap_pending, 0) << c.from;
  }
  // A tab that fills the last column leaves the wrap deferred, as a character would.
  for (int32_t from : {79, 80}) {
    cursor_place(5, from, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
    print("\t");
    EXPECT_EQ(dest()->cursor_col, 80) << from;
    EXPECT_EQ(dest()->wrap_pending, 1) << from;
  }

  cursor_place(7, 1, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  // "ab" ends at column 3, and the tab moves to 9, so six spaces come before 'c'.
  print("ab\tc");
  EXPECT_EQ(row(7).substr(0, 10), "ab      c ");
}

INSTANTIATE_TEST_SUITE_P(TextAndGraphics, WrapTest, ::testing::Values(0, 12),
                         [](const auto& info) { return info.param == 0 ? "Text" : "Mode12"; });

TEST_F(ScreenTest, TabOnANarrowScreenStopsAtTheLastColumn) {
  // From column 73 the next stop, 81, lies past column 75, so the tab stops at 75 with the wrap
  // deferred. The 'z' then starts row 4.
  text_size_set(0, 75, 25, 3);
  ASSERT_EQ(dest()->width, 75);
  cursor_place(3, 73, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  print("\t");
  EXPECT_EQ(dest()->cursor_row, 3);
  EXPECT_EQ(dest()->cursor_col, 75);
  EXPECT_EQ(dest()->wrap_pending, 1);
  cursor_place(3, 73, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  print("\tz");
  EXPECT_EQ(cell_char(dest(), 4, 1), 'z');
}

TEST_F(ScreenTest, LineBreakCharactersEachBreakTheLine) {
  // The carriage return, the newline and the line end each break the line, so three breaks take
  // the cursor from row 1 to row 4.
  print("A\r\n", 1);
  EXPECT_EQ(dest()->cursor_row, 4);
  EXPECT_EQ(dest()->cursor_col, 1);
  EXPECT_EQ(cell_char(dest(), 1, 1), 'A');
}

TEST_F(ScreenTest, LowCodesOtherThanControlsPrintTheirGlyphs) {
  // Codes 0, 1, 8, 14 and 27 print as glyphs and advance the cursor by five columns.
  print(std::string("\x00\x01\x08\x0e\x1b", 5));
  for (int32_t col = 1; col <= 5; ++col) {
    EXPECT_EQ(cell_char(dest(), 1, col), std::string("\x00\x01\x08\x0e\x1b", 5)[col - 1]);
  }
  EXPECT_EQ(dest()->cursor_col, 6);
}

TEST_F(ScreenTest, CursorMoveCharacters) {
  struct Case {
    const char* name;
    int32_t row, col;
    char code;
    int32_t want_row, want_col;
  };
  // Start-up screen: 80 columns, print window rows 1-24, last row 25.
  const Case cases[] = {
      {"right", 5, 10, 28, 5, 11},
      {"right wraps", 5, 80, 28, 6, 1},
      {"right stops at the window's end", 24, 80, 28, 24, 80},
      {"left", 5, 10, 29, 5, 9},
      {"left wraps back", 5, 1, 29, 4, 80},
      {"left stops at the window's start", 1, 1, 29, 1, 1},
      {"left stops below the window", 25, 1, 29, 25, 1},
      {"up", 5, 3, 30, 4, 3},
      {"up stops at the top", 1, 3, 30, 1, 3},
      {"up does nothing below the window", 25, 3, 30, 25, 3},
      {"down", 5, 3, 31, 6, 3},
      {"down stops at the window's bottom", 24, 3, 31, 24, 3},
      {"home", 9, 30, 11, 1, 1},
  };
  // Codes 28 to 31 move right, left, up and down, and 11 homes the cursor. Moves wrap across row
  // ends but stop at the window's edges. Up does nothing on row 25, below the window.
  for (const Case& c : cases) {
    cursor_place(c.row, c.col, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
    print(std::string(1, c.code));
    EXPECT_EQ(dest()->cursor_row, c.want_row) << c.name;
    EXPECT_EQ(dest()->cursor_col, c.want_col) << c.name;
  }
  // No glyph may appear, so the dump may hold only spaces, '|', digits and newlines.
  EXPECT_EQ(screen_dump(dest()).find_first_not_of(" |0123456789\n"), std::string::npos)
      << "cursor moves drew something:\n"
      << screen_dump(dest());
}

TEST_F(ScreenTest, FormFeedClearsTheScreen) {
  print("abc");
  cursor_place(10, 10, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  // Form feed clears the screen and homes the cursor, so 'z' lands at 1,1.
  print("\fz");
  EXPECT_EQ(cell_char(dest(), 1, 1), 'z');
  EXPECT_EQ(cell_char(dest(), 1, 2), ' ');
  EXPECT_EQ(dest()->cursor_row, 1);
  EXPECT_EQ(dest()->cursor_col, 2);
}

TEST_F(ScreenTest, BellPausesAndPrintsNothing) {
  const auto start = std::chrono::steady_clock::now();
  print("\a");
  // The bell pauses for at least 250 ms and leaves the cursor and the cell unchanged.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  EXPECT_EQ(dest()->cursor_col, 1);
  EXPECT_EQ(cell_char(dest(), 1, 1), ' ');
}

TEST_F(ScreenTest, TextCellsTakeTheAttributeOfTheColours) {
  // Foreground 30 gives 30 - 16 = 14 in the low nibble plus bit 0x80. Background 5 gives 0x50.
  colour_set(30, 5, 0, kColourFgGiven | kColourBgGiven);
  print("Q");
  EXPECT_EQ(cell_char(dest(), 1, 1), 'Q');
  EXPECT_EQ(cell_attr(dest(), 1, 1), 0x80 | 0x50 | 14);
}

TEST_F(ScreenTest, Mode12ScrollMovesRowsOneToTwentyNineAndKeepsRowThirty) {
  set_mode(12);
  Image* p = dest();
  // Each text row painted in a colour of its own.
  for (int32_t y = 0; y < 480; ++y) std::memset(p->pixels + y * 640, y / 16 % 15 + 1, 640);
  cursor_place(29, 1, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  print("abc", 1);
  EXPECT_EQ(p->cursor_row, 29);
  EXPECT_EQ(p->cursor_col, 1);
  // A break on row 29 scrolls rows 1 to 29 up by one. Each text row now holds the colour of the
  // one below it, and "abc" moves to row 28.
  for (int32_t y = 0; y < 27 * 16; ++y) ASSERT_EQ(pixel(p, 600, y), (y / 16 + 1) % 15 + 1) << y;
  EXPECT_EQ(screen_row_text(p, 28).substr(0, 4), "abc ");
  for (int32_t y = 28 * 16; y < 29 * 16; ++y) {
    for (int32_t x = 0; x < 640; ++x) ASSERT_EQ(pixel(p, x, y), 0) << x << "," << y;
  }
  // Row 30 lies outside the window, so it keeps its colour 29%15+1 = 15.
  for (int32_t y = 29 * 16; y < 480; ++y) ASSERT_EQ(pixel(p, 0, y), 29 % 15 + 1) << y;
}

TEST_F(ScreenTest, TextScrollFillsTheWindowsLastRowInTheCurrentColours) {
  // Rows 1 to 25 hold the letters 'A' to 'Y'.
  for (int32_t r = 1; r <= 25; ++r) {
    cursor_place(r, 1, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
    print(std::string(1, char('A' + r - 1)));
  }
  colour_set(17, 3, 0, kColourFgGiven | kColourBgGiven);
  cursor_place(24, 1, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  // A break on row 24 scrolls only rows 1 to 24. Row 24 is refilled with spaces of attribute
  // 0x80|0x30|1 taken from colours 17 and 3. Row 25 still holds 'Y'.
  print("", 1);
  EXPECT_EQ(cell_char(dest(), 1, 1), 'B');
  EXPECT_EQ(cell_char(dest(), 23, 1), 'X');
  EXPECT_EQ(cell_char(dest(), 24, 1), ' ');
  EXPECT_EQ(cell_attr(dest(), 24, 80), 0x80 | 0x30 | 1);
  EXPECT_EQ(cell_char(dest(), 25, 1), 'Y');
  EXPECT_EQ(dest()->cursor_row, 24);
  // A break from the screen's last row also scrolls the window and lands on its bottom.
  cursor_place(25, 1, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  print("", 1);
  EXPECT_EQ(dest()->cursor_row, 24);
  EXPECT_EQ(cell_char(dest(), 1, 1), 'C');
  EXPECT_EQ(cell_char(dest(), 25, 1), 'Y');
}

TEST_F(ScreenTest, PrintModesPaintOnlyTheirPart) {
  set_mode(12);
  Image* p = dest();
  struct Case {
    uint8_t mode;
    uint8_t set_pixel, clear_pixel;  // expected over a picture of colour 5
  };
  // Print mode 1 paints only set glyph pixels, 2 only clear pixels in the background colour, and 3
  // both. The columns are sampled at x 3, in the full block, and 11, in the space, while x 20 lies
  // past both cells.
  for (const Case& c : {Case{1, 15, 5}, Case{2, 5, 2}, Case{3, 15, 2}}) {
    std::memset(p->pixels, 5, 640 * 480);
    p->print_mode = c.mode;
    colour_set(15, 2, 0, kColourFgGiven | kColourBgGiven);
    cursor_place(1, 1, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
    print(std::string(1, char(219)) + " ");
    EXPECT_EQ(pixel(p, 3, 7), c.set_pixel) << int(c.mode);
    EXPECT_EQ(pixel(p, 11, 7), c.clear_pixel) << int(c.mode);
    EXPECT_EQ(pixel(p, 20, 7), 5) << int(c.mode);
  }
}

TEST_F(ScreenTest, FitCheck) {
  struct Case {
    int32_t mode, col, length;
    bool breaks;
  };
  // The check breaks first when col + length - 1 passes 80, so 75 + 9 = 84 breaks and 71 + 9 = 80
  // does not. A string longer than a row never breaks. In mode 12, column 80 with length 2 breaks.
  const Case cases[] = {
      {0, 75, 10, true},  {0, 71, 10, false},  {0, 1, 200, false},  {0, 80, 1, false},
      {12, 75, 10, true}, {12, 71, 10, false}, {12, 1, 200, false}, {12, 80, 2, true},
  };
  for (const Case& c : cases) {
    if (c.mode != dest()->mode) set_mode(c.mode);
    cursor_place(5, c.col, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
    fit_check(c.length);
    EXPECT_EQ(dest()->cursor_row, c.breaks ? 6 : 5) << c.mode << " " << c.col << " " << c.length;
    EXPECT_EQ(dest()->cursor_col, c.breaks ? 1 : c.col) << c.mode << " " << c.col;
  }
  // Nothing to check while a wrap is deferred.
  cursor_place(5, 1, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  // With a wrap deferred, the fit check leaves the cursor and the pending wrap alone.
  print(std::string(80, 'x'));
  fit_check(10);
  EXPECT_EQ(dest()->cursor_row, 5);
  EXPECT_EQ(dest()->wrap_pending, 1);
}

TEST_F(ScreenTest, NothingIsPrintedWhileAnErrorIsPending) {
  // With an error pending, neither print_string nor the fit check changes the cursor or the cells.
  error_pending = 5;
  print("abc", 1);
  fit_check(100);
  EXPECT_EQ(dest()->cursor_row, 1);
  EXPECT_EQ(dest()->cursor_col, 1);
  EXPECT_EQ(cell_char(dest(), 1, 1), ' ');
}

TEST_F(ScreenTest, ImagesSmallerThanAGlyphCellClipTheGlyph) {
  set_mode(12);
  // The image is smaller than one 8x8 cell. The glyphs are clipped without error, and the window
  // shrinks to row 1.
  const int32_t handle = image_new(5, 3, 13, 1);
  dest_set(handle);
  print(std::string(1, char(219)) + "AB", 1);
  print("xyz", 1);
  ASSERT_EQ(error_pending, 0u);
  EXPECT_EQ(dest()->print_bottom, 1);
}

TEST_F(ScreenTest, ThirtyTwoBitImagesPrintAndScrollWithoutBlending) {
  set_mode(12);
  // A 16x32 image with 16-pixel rows has two text rows, of which only row 1 is in the window. Word
  // 8 is column 2 and is never printed.
  const int32_t handle = image_new(16, 32, 32, 1);
  dest_set(handle);
  const auto* words = reinterpret_cast<const uint32_t*>(dest()->pixels);
  dest()->fg = 0xFF00FF00;
  dest()->bg = 0x00000000;
  print(std::string(1, char(219)));
  EXPECT_EQ(words[0], 0xFF00FF00u);
  EXPECT_EQ(words[8], 0u);
  // The window is row 1 only; a break scrolls it and fills with bg as stored.
  dest()->bg = 0x12345678;
  print("", 1);
  EXPECT_EQ(words[0], 0x12345678u);
  EXPECT_EQ(words[16 * 16], 0u);
}

}  // namespace
