// Images by handle: creation with and without a mode, freeing, destination and source, width,
// fonts, palette entries and the text screen's size.
#include <vector>

#include "screen/cursor_colour.h"
#include "screen/fonts.h"
#include "screen/image_handles.h"
#include "screen/text_output.h"
#include "screen_fixture.h"

namespace {

// Same helper as in the colour tests, so the image tests can print a std::string.
void print(const std::string& s, int32_t line_end = 0) {
  const StringDesc d = text_of(s);
  print_string(&d, line_end);
}

// The new image takes slot 10, and its handle is the negated slot. At 8 pixels per row, 50 pixel
// rows give 6 text rows, so the print window's bottom is 5. The destination is not changed by the
// call.
TEST_F(ScreenTest, NewImageOfAGivenMode) {
  const int32_t handle = image_new(100, 50, 13, 1);
  EXPECT_EQ(handle, -10);  // slots 2-9 hold the text pages
  const Image* img = image_at(-handle);
  EXPECT_EQ(img->mode, 13);
  EXPECT_EQ(img->width, 100);
  EXPECT_EQ(img->height, 50);
  EXPECT_EQ(img->print_bottom, 5);
  EXPECT_EQ(img->owns, kOwnsPalette | kOwnsPixels);
  EXPECT_EQ(img->palette->entry[247], 0xFF2D3141u);
  EXPECT_EQ(img->fg, 15u);
  EXPECT_EQ(dest_image.slot_get(), 2);
}

// Every case returns 0 with error 5. The slot count stays at 10, so a refused creation takes no
// slot.
TEST_F(ScreenTest, NewImageRefusesBadSizesAndModes) {
  struct Case {
    int32_t width, height, mode, given;
  };
  for (const Case& c :
       {Case{0, 10, 13, 1}, Case{10, 0, 13, 1}, Case{-4, 10, 13, 1}, Case{10, 10, 3, 1},
        Case{10, 10, 14, 1}, Case{10, 10, 6, 1}, Case{10, 10, 31, 1}, Case{70000, 10, 13, 1},
        // A text image's rows and columns must fit its 16-bit cursor and print window.
        Case{10, 32768, 0, 1}, Case{32768, 10, 0, 1}}) {
    EXPECT_EQ(image_new(c.width, c.height, c.mode, c.given), 0);
    EXPECT_EQ(take_error(), 5u) << c.width << "x" << c.height << " mode " << c.mode;
  }
  EXPECT_EQ(image_slot_count(), 10u);
}

// With given 0, the new image copies the destination's mode, colours, print mode, key colour, font
// and palette contents into a palette of its own. The cursor starts at 1,1 instead of copying row
// 9, and 480/16 gives a window bottom of 29.
TEST_F(ScreenTest, NewImageWithoutAModeInheritsFromTheDestination) {
  set_mode(12);
  Image* page0 = dest();
  page0->fg = 7;
  page0->bg = 1;
  page0->print_mode = 1;
  page0->key_colour = 4;
  page0->palette->entry[1] = 0xFF0000FF;
  page0->cursor_row = 9;
  const int32_t handle = image_new(640, 480, 0, 0);
  const Image* img = image_at(-handle);
  EXPECT_EQ(img->mode, 12);
  EXPECT_EQ(img->fg, 7u);
  EXPECT_EQ(img->bg, 1u);
  EXPECT_EQ(img->print_mode, 1);
  EXPECT_EQ(img->key_colour, 4);
  EXPECT_EQ(img->font, 16);
  EXPECT_EQ(img->cursor_row, 1);
  EXPECT_EQ(img->cursor_col, 1);
  EXPECT_EQ(img->print_bottom, 29);
  EXPECT_EQ(img->palette->entry[1], 0xFF0000FFu);
  EXPECT_NE(img->palette, page0->palette);

  font_set(8, 0, 0);
  // After font 8 is set, a 64x64 image has 8 text rows, so its window bottom is 7.
  EXPECT_EQ(image_at(-image_new(64, 64, 0, 0))->print_bottom, 7);
}

// 4200 images push the table past kImageTableStep. The destination pointer and page 0's record do
// not move, and the last handle is the negated top slot.
TEST_F(ScreenTest, TableGrowsPastItsFirstBlockWithoutMovingRecords) {
  set_mode(12);
  Image* page0 = dest();
  std::vector<int32_t> handles;
  for (int i = 0; i < 4200; ++i) handles.push_back(image_new(1, 1, 13, 1));
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(handles.back(), -int32_t(image_slot_count() - 1));
  EXPECT_GT(image_slot_count(), kImageTableStep);
  EXPECT_EQ(dest(), page0);
  EXPECT_EQ(image_at(page_slot(0)), page0);
  dest_set(handles.back());
  print("x");
  EXPECT_EQ(dest()->width, 1);
  for (int32_t h : handles) image_free(h, 1);
  EXPECT_EQ(take_error(), 0u);
  // After everything is freed, the next creation reuses the last slot freed.
  EXPECT_EQ(image_new(2, 2, 13, 1), handles.back());
}

// Error 5 comes for handle 0, for the visible page, and for the destination when it is the page. A
// handle that is not live gives 258. Freeing an image that is both destination and source sends
// both back to the visible page, and freeing it again gives 258.
TEST_F(ScreenTest, FreeingImages) {
  set_mode(12);
  image_free(0, 1);
  EXPECT_EQ(take_error(), 5u);
  image_free(visible_get(), 1);
  EXPECT_EQ(take_error(), 5u);
  image_free(-300, 1);
  EXPECT_EQ(take_error(), 258u);
  image_free(0, 0);  // the destination is the page
  EXPECT_EQ(take_error(), 5u);

  const int32_t a = image_new(10, 10, 13, 1);
  const int32_t b = image_new(10, 10, 13, 1);
  dest_set(a);
  source_set(a);
  image_free(0, 0);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(dest_get(), visible_get());
  EXPECT_EQ(source_get(), visible_get());
  EXPECT_FALSE(image_slot_live(-a));
  image_free(a, 1);
  EXPECT_EQ(take_error(), 258u);
  // Slots come back last-in first-out.
  image_free(b, 1);
  EXPECT_EQ(image_new(4, 4, 13, 1), b);
  EXPECT_EQ(image_new(4, 4, 13, 1), a);
}

// The source defaults to page 0. A positive number names a page, and page 1 gets a slot when it is
// set. A bad handle leaves the destination as it was.
TEST_F(ScreenTest, DestinationAndSourceByHandleOrPage) {
  set_mode(12);
  const int32_t handle = image_new(32, 32, 13, 1);
  dest_set(handle);
  EXPECT_EQ(dest_get(), handle);
  EXPECT_EQ(source_get(), -page_slot(0));
  source_set(1);
  EXPECT_EQ(source_get(), -page_slot(1));
  EXPECT_NE(page_slot(1), 0);
  dest_set(-300);
  EXPECT_EQ(take_error(), 258u);
  EXPECT_EQ(dest_get(), handle);
  // Cursor and colours travel with each image.
  dest()->cursor_row = 3;
  dest_set(visible_get());
  EXPECT_EQ(dest()->cursor_row, 1);
}

TEST_F(ScreenTest, ImageWidth) {
  EXPECT_EQ(image_width_get(0, 0), 80);
  set_mode(12);
  EXPECT_EQ(image_width_get(0, 0), 640);
  const int32_t handle = image_new(123, 4, 256, 1);
  EXPECT_EQ(image_width_get(handle, 1), 123);
  EXPECT_EQ(image_width_get(-300, 1), 0);
  EXPECT_EQ(take_error(), 258u);
  // While an error is pending the call returns 0.
  error_pending = 5;
  EXPECT_EQ(image_width_get(0, 0), 0);
}

// Font 10 and a bad handle give 258. With font 8, 480 pixel rows become 60 text rows: the window's
// bottom is 59 and the cursor goes home, so row 60 can be reached.
TEST_F(ScreenTest, FontOfAGraphicsPage) {
  set_mode(12);
  font_set(10, 0, 0);
  EXPECT_EQ(take_error(), 258u);
  font_set(8, -300, 1);
  EXPECT_EQ(take_error(), 258u);
  cursor_place(7, 7, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  font_set(8, 0, 0);
  EXPECT_EQ(dest()->font, 8);
  EXPECT_EQ(dest()->print_bottom, 59);
  EXPECT_EQ(dest()->cursor_row, 1);
  EXPECT_EQ(dest()->cursor_col, 1);
  cursor_place(60, 1, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  EXPECT_EQ(take_error(), 0u);
  print("Hi");
  EXPECT_EQ(screen_row_text(dest(), 60).substr(0, 3), "Hi ");
}

// Font 9 draws each font pixel twice. Row 0 of 'A' lights columns 2-3, which become pixels 4-7.
// Character 219 fills its whole 16-pixel cell, so pixel 31,7 is lit. A 64-pixel row holds 4 cells,
// and the cursor ends at column 3.
TEST_F(ScreenTest, DoubleWidthFontOnAGraphicsImageDrawsEachPixelTwice) {
  set_mode(12);
  dest_set(image_new(64, 16, 13, 1));
  font_set(9, 0, 0);
  print(std::string(1, 'A') + std::string(1, char(219)));
  // 'A' of the 8x8 set: first row ..XX.... doubled.
  const Image* img = dest();
  for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(pixel(img, x, 0), (x >= 4 && x < 8) ? 15 : 0) << x;
  EXPECT_EQ(pixel(img, 31, 7), 15);
  EXPECT_EQ(img->cursor_col, 3);
  EXPECT_EQ(screen_row_text(img, 1), "A   ");  // a one-colour cell reads as blank
}

TEST_F(ScreenTest, FontOfTheTextScreenChangesEveryPageAndKeepsTheCursor) {
  cursor_place(7, 9, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  bool released = false;
  const int32_t mode_at_grant = run_beside_frame_builder([] { font_set(14, 0, 0); }, &released);
  EXPECT_EQ(mode_at_grant, 0);
  EXPECT_TRUE(released);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(page(i)->font, 14) << i;
  EXPECT_EQ(dest()->cursor_row, 7);
  EXPECT_EQ(dest()->cursor_col, 9);
  EXPECT_EQ(dest()->print_bottom, 24);
  // The stored previous frame is marked invalid after the font change.
  EXPECT_EQ(previous_frame_valid, 0);
}

// With given 0 the write lands in the page palette, which page 1 shares. An index outside 0-255
// gives 5, a 32-bit image, which has no palette, gives 5, and a bad handle gives 258.
TEST_F(ScreenTest, PaletteEntries) {
  set_mode(12);
  const Image* second = image_at(page_ensure(1));
  palette_put(1, 0xFF0000FF, 0, 0);
  EXPECT_EQ(second->palette->entry[1], 0xFF0000FFu);
  palette_put(2, 0x000000FF, 1, 1);
  EXPECT_EQ(dest()->palette->entry[2], 0x000000FFu);
  for (int32_t index : {256, -1}) {
    palette_put(index, 0, 0, 0);
    EXPECT_EQ(take_error(), 5u) << index;
  }
  const int32_t rgb = image_new(4, 4, 32, 1);
  palette_put(0, 0, rgb, 1);
  EXPECT_EQ(take_error(), 5u);
  palette_put(0, 0, -300, 1);
  EXPECT_EQ(take_error(), 258u);
}

// 80x25 keeps the same slot and its text and ends the tall switch. At 40 columns each page sits
// 2048 bytes apart from 0xB8000, which holds 40×25×2 = 2000 bytes, and the text is cleared. With
// only the rows flagged, 50 rows get font 8 and a window bottom of 49.
TEST_F(ScreenTest, TextSizeChanges) {
  print("stay");
  text_size_set(0, 80, 25, 3);
  EXPECT_EQ(page_slot(0), 2);
  EXPECT_EQ(cell_char(dest(), 1, 1), 's');
  EXPECT_EQ(tall_text_auto, 0);

  text_size_set(0, 40, 25, 3);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(page(i)->width, 40) << i;
    EXPECT_EQ(page(i)->font, 17) << i;
    EXPECT_EQ(page(i)->pixels, ConvMemory + 0xB8000 + i * 2048) << i;
  }
  EXPECT_EQ(cell_char(dest(), 1, 1), ' ');

  text_size_set(0, 80, 43, 3);
  EXPECT_EQ(dest()->height, 43);
  EXPECT_EQ(dest()->font, 14);
  text_size_set(0, 0, 50, kTextRowsGiven);
  EXPECT_EQ(dest()->width, 80);
  EXPECT_EQ(dest()->height, 50);
  EXPECT_EQ(dest()->font, 8);
  EXPECT_EQ(dest()->print_bottom, 49);

  struct Bad {
    int32_t cols, rows, flags;
  };
  // Refused cases: no flags, 0 columns, -1 rows, and -5 columns with only the columns flagged. A
  // size of 32768 is also refused.
  for (const Bad& b : {Bad{80, 25, 0}, Bad{0, 25, 3}, Bad{80, -1, 3}, Bad{-5, 0, 1},
                       Bad{80, 32768, 3}, Bad{32768, 25, 3}}) {
    text_size_set(0, b.cols, b.rows, b.flags);
    EXPECT_EQ(take_error(), 5u) << b.cols << "x" << b.rows << " flags " << b.flags;
  }
}

// On mode 12 the page becomes text, and 480 pixels over 30 rows gives font 16.
TEST_F(ScreenTest, TextSizeOnAGraphicsScreenMakesItText) {
  set_mode(12);
  text_size_set(0, 80, 30, 3);
  EXPECT_EQ(dest()->is_text, 1);
  EXPECT_EQ(dest()->width, 80);
  EXPECT_EQ(dest()->height, 30);
  EXPECT_EQ(dest()->font, 16);
}

}  // namespace
