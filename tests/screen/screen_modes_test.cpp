// Screen modes, pages and page copies: the start-up text screen, mode 12, slot reuse and shapes.

#include "screen/fonts.h"
#include "screen/image_handles.h"
#include "screen_fixture.h"

namespace {

TEST_F(ScreenTest, StartupTextScreenHasEightPagesInsideConvMemory) {
  // Each 80x25 page needs 80*25*2 = 4000 bytes, so page i starts 4096 bytes after page i-1 at
  // 0xB8000. Pages sit in slots 2 to 9.
  ASSERT_GE(page_table_length, 8u);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const Image* p = page(i);
    EXPECT_EQ(page_slot(i), 2 + i);
    EXPECT_EQ(p->pixels, ConvMemory + 0xB8000 + i * 4096);
    EXPECT_EQ(p->width, 80);
    EXPECT_EQ(p->height, 25);
    EXPECT_EQ(p->font, 16);
    EXPECT_EQ(p->is_text, 1);
    EXPECT_EQ(p->pixel_bytes, 2);
    // One palette for the whole screen, owned by page 0.
    EXPECT_EQ(p->owns, kOwnsScreenPage | (i == 0 ? kOwnsPalette : 0));
    EXPECT_EQ(p->palette, page(0)->palette);
    EXPECT_EQ(p->print_top, 1);
    EXPECT_EQ(p->print_bottom, 24);
    EXPECT_EQ(p->cursor_row, 1);
    EXPECT_EQ(p->cursor_col, 1);
  }
  // The whole 64 KiB window is filled with space cells of attribute 7, not only the eight pages.
  for (uint32_t o = 0; o < 65536; o += 2) {
    ASSERT_EQ(ConvMemory[0xB8000 + o], 0x20) << o;
    ASSERT_EQ(ConvMemory[0xB8000 + o + 1], 0x07) << o;
  }
  EXPECT_EQ(dest_image.slot_get(), 2);
  EXPECT_EQ(visible_image.slot_get(), 2);
  EXPECT_EQ(source_image.slot_get(), 2);
  EXPECT_EQ(dest()->fg, 7u);
  EXPECT_EQ(tall_text_auto, 1);
}

TEST_F(ScreenTest, Mode12ReusesSlotTwoAndAFreshPageOneGetsSlotNine) {
  // Mode 12 keeps one page, which reuses slot 2. A newly made page 1 gets slot 9, which held text
  // page 7 at start-up.
  set_mode(12);
  EXPECT_EQ(page_slot(0), 2);
  EXPECT_EQ(page_table_length, 1u);
  EXPECT_EQ(tall_text_auto, 0);
  EXPECT_EQ(page_ensure(1), 9);
}

TEST_F(ScreenTest, Mode12PageShape) {
  // There are 480/16 = 30 text rows with font 16. The print window ends at row 29, and the pen
  // starts at the page centre, 320,240.
  set_mode(12);
  const Image* p = dest();
  EXPECT_EQ(p->width, 640);
  EXPECT_EQ(p->height, 480);
  EXPECT_EQ(p->pixel_bytes, 1);
  EXPECT_EQ(p->pixel_bits, 4);
  EXPECT_EQ(p->colour_mask, 15u);
  EXPECT_EQ(p->fg, 15u);
  EXPECT_EQ(p->bg, 0u);
  EXPECT_EQ(p->font, 16);
  EXPECT_EQ(p->print_top, 1);
  EXPECT_EQ(p->print_bottom, 29);
  EXPECT_EQ(p->cursor_row, 1);
  EXPECT_EQ(p->cursor_col, 1);
  EXPECT_EQ(p->print_mode, 3);
  EXPECT_EQ(p->key_colour, -1);
  EXPECT_EQ(p->owns, kOwnsPalette | kOwnsScreenPage | kOwnsPixels);
  EXPECT_FLOAT_EQ(p->pen_x, 320.0f);
  EXPECT_FLOAT_EQ(p->pen_y, 240.0f);
  EXPECT_EQ(p->clip_x2, 639);
  EXPECT_EQ(p->clip_y2, 479);
  EXPECT_FLOAT_EQ(p->world_x2, 639.0f);
  EXPECT_FLOAT_EQ(p->world_y2, 479.0f);
  EXPECT_EQ(p->palette->entry[7], 0xFFAAAAAAu);
  EXPECT_EQ(p->palette->entry[14], 0xFFFFFF55u);
  // Only the 16 slots of a 4-bit page are filled.
  for (int i = 16; i < 256; ++i) EXPECT_EQ(p->palette->entry[i], 0u) << i;
  EXPECT_EQ(visible_image.slot_get(), dest_image.slot_get());
  EXPECT_EQ(source_image.slot_get(), dest_image.slot_get());
}

TEST_F(ScreenTest, SettingTheCurrentModeAgainChangesNothing) {
  set_mode(12);
  Image* p = dest();
  p->pixels[1000] = 9;
  p->cursor_row = 7;
  p->cursor_col = 11;
  p->fg = 4;
  const int32_t slot = dest_image.slot_get();
  previous_frame_valid = 1;
  // Naming the mode already shown rebuilds nothing. The pixels, the cursor, the colour and the
  // validity of the previous frame all survive.
  set_mode(12);
  EXPECT_EQ(dest_image.slot_get(), slot);
  EXPECT_EQ(p->pixels[1000], 9);
  EXPECT_EQ(p->cursor_row, 7);
  EXPECT_EQ(p->cursor_col, 11);
  EXPECT_EQ(p->fg, 4u);
  EXPECT_EQ(previous_frame_valid, 1);
  EXPECT_EQ(error_pending, 0u);
}

TEST_F(ScreenTest, RefusedModesAndHandles) {
  // Modes with no shape report code 5. Negative numbers are handles, and those naming no live
  // image report 258. Bad active or visible page numbers report 5.
  for (int32_t mode : {3, 4, 5, 6, 14, 256, 32}) {
    set_mode(mode);
    EXPECT_EQ(take_error(), 5u) << mode;
  }
  set_mode(-300);
  EXPECT_EQ(take_error(), 258u);
  set_mode(-1);
  EXPECT_EQ(take_error(), 258u);
  screen_set(0, 0, -1, 0, 0, kScreenActiveGiven);
  EXPECT_EQ(take_error(), 5u);
  screen_set(0, 0, 0, -2, 0, kScreenVisibleGiven);
  EXPECT_EQ(take_error(), 5u);
  // Nothing was rebuilt by the refused calls.
  EXPECT_EQ(page_slot(0), 2);
  EXPECT_EQ(dest()->is_text, 1);
  // Slot 5 held text page 3 until mode 12 released it.
  set_mode(12);
  // Slot 5 held text page 3 (2 + 3). Once mode 12 frees it, handle -5 names no image.
  set_mode(-5);
  EXPECT_EQ(take_error(), 258u);
}

TEST_F(ScreenTest, ScreenSetDoesNothingWhileAnErrorIsPending) {
  error_pending = 5;
  // While an error is pending, screen_set returns without building mode 12.
  set_mode(12);
  EXPECT_EQ(dest()->is_text, 1);
}

struct ModeShape {
  int32_t mode;
  int32_t width, height;
  uint8_t bits;
  uint32_t fg;
  int32_t font;
  int32_t print_bottom;
};

TEST_F(ScreenTest, GraphicsModeShapes) {
  // The colour mask is 2^bits - 1. Height divided by font height gives 25 rows for 200 and 350
  // lines, with the window ending at 24. For 480 lines it gives 30 rows, ending at 29.
  const ModeShape cases[] = {
      {1, 320, 200, 2, 3, 8, 24},   {2, 640, 200, 1, 1, 8, 24},   {7, 320, 200, 4, 15, 8, 24},
      {8, 640, 200, 4, 15, 8, 24},  {9, 640, 350, 4, 15, 14, 24}, {10, 640, 350, 2, 3, 14, 24},
      {11, 640, 480, 1, 1, 16, 29}, {13, 320, 200, 8, 15, 8, 24},
  };
  for (const ModeShape& c : cases) {
    SCOPED_TRACE(c.mode);
    set_mode(c.mode);
    const Image* p = dest();
    EXPECT_EQ(p->mode, c.mode);
    EXPECT_EQ(p->width, c.width);
    EXPECT_EQ(p->height, c.height);
    EXPECT_EQ(p->pixel_bits, c.bits);
    EXPECT_EQ(p->colour_mask, (1u << c.bits) - 1);
    EXPECT_EQ(p->fg, c.fg);
    EXPECT_EQ(p->font, c.font);
    EXPECT_EQ(p->print_bottom, c.print_bottom);
    EXPECT_EQ(error_pending, 0u);
  }
}

TEST_F(ScreenTest, Mode13LiesOverConvMemoryAndIsCleared) {
  // The memory is filled with a pattern first, so the check shows that mode 13 clears its 320*200
  // = 64000 bytes at 0xA0000. It does not own them.
  std::memset(ConvMemory + 0xA0000, 0x5A, 64000);
  set_mode(13);
  EXPECT_EQ(dest()->pixels, ConvMemory + 0xA0000);
  EXPECT_EQ(dest()->owns & kOwnsPixels, 0u);
  for (uint32_t o = 0; o < 64000; ++o) ASSERT_EQ(ConvMemory[0xA0000 + o], 0) << o;
  // Mode 13 takes the 256-entry default palette, as the ring-9 colour shows.
  EXPECT_EQ(dest()->palette->entry[247], 0xFF2D3141u);
}

TEST_F(ScreenTest, PageCopyBetweenPagesOfTheSameShape) {
  set_mode(12);
  Image* first = dest();
  for (int i = 0; i < 640 * 480; ++i) first->pixels[i] = uint8_t(i % 16);
  // page_copy makes page 1 with page 0's shape. Page 1 shares the palette without owning it, so
  // only page 0 frees it.
  page_copy(0, 1);
  ASSERT_EQ(error_pending, 0u);
  const Image* second = page(1);
  EXPECT_EQ(second->width, 640);
  EXPECT_EQ(second->height, 480);
  EXPECT_EQ(second->palette, first->palette);
  EXPECT_EQ(second->owns & kOwnsPalette, 0u);
  EXPECT_EQ(std::memcmp(second->pixels, first->pixels, 640 * 480), 0);

  // Page 0 is cleared before the copy back, so a restored last pixel proves the copy ran from page
  // 1 to page 0.
  std::memset(first->pixels, 0, 640 * 480);
  page_copy(1, 0);
  EXPECT_EQ(first->pixels[640 * 480 - 1], (640 * 480 - 1) % 16);
  EXPECT_EQ(std::memcmp(second->pixels, first->pixels, 640 * 480), 0);
}

TEST_F(ScreenTest, PageCopyRefusesOtherShapesAndBadHandles) {
  set_mode(12);
  const int32_t small = image_new(320, 200, 13, 1);
  ASSERT_LT(small, -1);
  page_copy(0, small);
  EXPECT_EQ(take_error(), 5u);
  page_copy(-300, 0);
  EXPECT_EQ(take_error(), 5u);
  // A 1-byte image with fewer colours cannot take the page's pixels; one with more can.
  const int32_t mono = image_new(640, 480, 11, 1);
  const int32_t wide = image_new(640, 480, 256, 1);
  // Page 0 has 4-bit pixels. A 1-bit target is refused and an 8-bit one is accepted. Copying the
  // 8-bit image back onto the 4-bit page is refused.
  page_copy(0, mono);
  EXPECT_EQ(take_error(), 5u);
  page_copy(0, wide);
  EXPECT_EQ(take_error(), 0u);
  page_copy(wide, 0);
  EXPECT_EQ(take_error(), 5u);
}

TEST_F(ScreenTest, ActiveAndVisiblePagesOfATextScreen) {
  Image* first = dest();
  first->fg = 3;
  first->cursor_row = 20;
  // The destination and source follow the active page. The visible page stays where it was named,
  // and the new active page keeps its own colour 7.
  screen_set(0, 0, 2, 0, 0, kScreenActiveGiven | kScreenVisibleGiven);
  EXPECT_EQ(dest_image.slot_get(), page_slot(2));
  EXPECT_EQ(source_image.slot_get(), page_slot(2));
  EXPECT_EQ(visible_image.slot_get(), page_slot(0));
  EXPECT_EQ(active_page, 2);
  EXPECT_EQ(dest()->fg, 7u);
  EXPECT_EQ(dest()->print_bottom, 24);
  // Only the active page given: the visible page follows it.
  screen_set(0, 0, 3, 0, 0, kScreenActiveGiven);
  EXPECT_EQ(dest_image.slot_get(), page_slot(3));
  EXPECT_EQ(visible_image.slot_get(), page_slot(3));
  EXPECT_EQ(first->fg, 3u);
}

TEST_F(ScreenTest, NewActiveGraphicsPageTakesTheGraphicsState) {
  set_mode(12);
  dest()->pen_x = 17.5f;
  dest()->clip_x1 = 4;
  dest()->step_scale = 3.0;
  // On a graphics screen, the new active page takes the pen, the clip and the step scale from the
  // page it replaces.
  screen_set(0, 0, 1, 0, 0, kScreenActiveGiven | kScreenVisibleGiven);
  EXPECT_EQ(active_page, 1);
  EXPECT_FLOAT_EQ(dest()->pen_x, 17.5f);
  EXPECT_EQ(dest()->clip_x1, 4);
  EXPECT_EQ(dest()->step_scale, 3.0);
}

TEST_F(ScreenTest, ProgramImageAsTheScreenIsGivenBackOnTheNextModeChange) {
  set_mode(12);
  const int32_t handle = image_new(100, 50, 13, 1);
  // A program image as the mode becomes page 0 in its own slot (the handle negated) and is marked
  // as a screen page.
  set_mode(handle);
  EXPECT_EQ(page_slot(0), -handle);
  EXPECT_EQ(screen_is_image, 1);
  EXPECT_NE(dest()->owns & kOwnsScreenPage, 0u);
  // The next mode change keeps that image alive but clears its screen-page mark.
  set_mode(12);
  EXPECT_TRUE(image_slot_live(-handle));
  EXPECT_EQ(image_at(-handle)->owns & kOwnsScreenPage, 0u);
  EXPECT_EQ(screen_is_image, 0);
}

TEST_F(ScreenTest, AnotherPageOfTheScreenIsRefusedAsTheMode) {
  // Text pages lie in ConvMemory, graphics pages have memory of their own.
  for (const int32_t mode : {0, 12}) {
    if (mode != 0) set_mode(mode);
    page_copy(0, 1);
    const int32_t page1 = page_slot(1);
    ASSERT_NE(page1, 0);
    const int32_t page0 = page_slot(0);
    // Naming another page of the same screen as the mode is refused with code 5, and the page
    // table and the visible page stay as they were.
    set_mode(-page1);
    EXPECT_EQ(take_error(), 5u) << mode;
    EXPECT_EQ(page_slot(0), page0) << mode;
    EXPECT_EQ(page_slot(1), page1) << mode;
    EXPECT_TRUE(image_slot_live(page1)) << mode;
    EXPECT_EQ(visible_image.slot_get(), page0) << mode;
    // A new image gets a slot of its own, never one of the screen's.
    const int32_t handle = image_new(8, 8, 13, 1);
    ASSERT_LT(handle, -1);
    for (uint32_t page = 0; page < page_table_length; ++page) {
      EXPECT_NE(page_slot(int32_t(page)), -handle) << mode << " page " << page;
    }
    image_free(handle, 1);
    // Page 0's own handle changes nothing.
    set_mode(-page0);
    EXPECT_EQ(take_error(), 0u) << mode;
    EXPECT_EQ(page_slot(0), page0) << mode;
  }
}

TEST_F(ScreenTest, TheMostNegativeHandleNamesNoImage) {
  set_mode(12);
  struct Case {
    const char* name;
    void (*call)();
    uint32_t code;
  };
  // INT32_MIN cannot be negated in 32 bits. Calls that take an image handle report 258, and page
  // arguments report 5 like any other bad page.
  const Case cases[] = {
      {"screen_set", [] { set_mode(INT32_MIN); }, 258},
      {"dest_set", [] { dest_set(INT32_MIN); }, 258},
      {"source_set", [] { source_set(INT32_MIN); }, 258},
      {"image_width_get", [] { image_width_get(INT32_MIN, 1); }, 258},
      {"font_set", [] { font_set(16, INT32_MIN, 1); }, 258},
      {"palette_put", [] { palette_put(1, 0, INT32_MIN, 1); }, 258},
      {"image_free", [] { image_free(INT32_MIN, 1); }, 258},
      {"page_copy from", [] { page_copy(INT32_MIN, 0); }, 5},
      {"page_copy to", [] { page_copy(0, INT32_MIN); }, 5},
      {"active page", [] { screen_set(0, 0, INT32_MIN, 0, 0, kScreenActiveGiven); }, 5},
      {"visible page", [] { screen_set(0, 0, 0, INT32_MIN, 0, kScreenVisibleGiven); }, 5},
  };
  for (const Case& c : cases) {
    c.call();
    EXPECT_EQ(take_error(), c.code) << c.name;
  }
  EXPECT_EQ(dest_image.slot_get(), page_slot(0));
  EXPECT_EQ(dest()->mode, 12);
}

// Makes a screen of mode 13 or 12 from a program image with font 8, so that its character grid
// is the given one.
void screen_with_grid(int32_t cols, int32_t rows) {
  // 40 columns of 8 pixels fit mode 13's 320 width, and other widths use mode 12. With font 8 the
  // grid is cols by rows.
  const int32_t mode = cols == 40 ? 13 : 12;
  const int32_t handle = image_new(cols * 8, rows * 8, mode, 1);
  font_set(8, handle, 1);
  screen_set(handle, 0, 0, 0, 0, kScreenModeGiven);
}

struct TextShapeCase {
  const char* name;
  int32_t before_cols, before_rows;  // character grid of the screen replaced
  int32_t cols, rows, font;          // pending request (-1: none)
  int32_t want_cols, want_rows, want_font;
};

TEST_F(ScreenTest, TextModeShapeFromPendingValuesAndTheReplacedScreen) {
  // Pending values win, and the missing parts come from the replaced grid. 25 rows pick font 16
  // (17 for 40 columns), and 43 or 50 rows pick 8 (9 for 40 columns). A pending column count after
  // 43 rows picks 14, and 43 rows after 40 columns pick 15. The unsupported 80x60 grid falls back
  // to 80x25, and 40x25 forces font 17 even when 8 is pending.
  const TextShapeCase cases[] = {
      {"nothing pending, 80x25", 80, 25, -1, -1, -1, 80, 25, 16},
      {"nothing pending, 80x50", 80, 50, -1, -1, -1, 80, 50, 8},
      {"nothing pending, 40x50", 40, 50, -1, -1, -1, 40, 50, 9},
      {"nothing pending, 80x43", 80, 43, -1, -1, -1, 80, 43, 8},
      {"nothing pending, 40x43", 40, 43, -1, -1, -1, 40, 43, 9},
      {"nothing pending, 40x25", 40, 25, -1, -1, -1, 40, 25, 17},
      {"nothing pending, 80x60", 80, 60, -1, -1, -1, 80, 25, 16},
      {"columns after 43 rows", 80, 43, 80, -1, -1, 80, 43, 14},
      {"40 columns after 25 rows", 80, 25, 40, -1, -1, 40, 25, 17},
      {"columns after 50 rows", 40, 50, 80, -1, -1, 80, 50, 8},
      {"rows after 40 columns", 40, 25, -1, 43, -1, 40, 43, 15},
      {"rows after 80 columns", 80, 25, -1, 50, -1, 80, 50, 8},
      {"all pending", 80, 25, 100, 37, 14, 100, 37, 14},
      {"all pending, 40x25 forced to 17", 80, 25, 40, 25, 8, 40, 25, 17},
  };
  for (const TextShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    screen_init();
    screen_with_grid(c.before_cols, c.before_rows);
    ASSERT_EQ(error_pending, 0u);
    pending_text_cols = c.cols;
    pending_text_rows = c.rows;
    pending_text_font = c.font;
    set_mode(0);
    EXPECT_EQ(dest()->is_text, 1);
    EXPECT_EQ(dest()->width, c.want_cols);
    EXPECT_EQ(dest()->height, c.want_rows);
    EXPECT_EQ(dest()->font, c.want_font);
    // Building the text screen consumes the pending values, resetting each to -1.
    EXPECT_EQ(pending_text_cols, -1);
    EXPECT_EQ(pending_text_rows, -1);
    EXPECT_EQ(pending_text_font, -1);
    EXPECT_EQ(error_pending, 0u);
  }
}

TEST_F(ScreenTest, LargeTextPagesPartlyOutsideConvMemory) {
  // A page needs 80*60*2 = 9600 bytes. 65536/9600 is 6.8, so pages 0 to 5 lie in the window and
  // pages 6 and 7 get their own memory, filled with space cells of attribute 7.
  text_size_set(0, 80, 60, 3);
  // 9,600 bytes a page: six pages fit in the 64 KiB window, two get memory of their own.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const Image* p = page(i);
    EXPECT_EQ(p->font, 8);
    if (i < 6) {
      EXPECT_EQ(p->pixels, ConvMemory + 0xB8000 + i * 9600);
    } else {
      EXPECT_NE(p->owns & kOwnsPixels, 0u);
      EXPECT_EQ(cell_char(p, 60, 80), ' ');
      EXPECT_EQ(cell_attr(p, 60, 80), 7);
    }
  }
}

TEST_F(ScreenTest, TallGridCarriesOverToGraphicsModes) {
  text_size_set(0, 80, 60, 3);
  // The 60-row grid carries font 8 into mode 12, giving 480/8 = 60 rows and a window ending at 59.
  set_mode(12);
  EXPECT_EQ(dest()->font, 8);
  EXPECT_EQ(dest()->print_bottom, 59);
  text_size_set(0, 80, 43, 3);
  // A 43-row grid gives mode 9 font 8, while mode 12 returns to font 16.
  set_mode(9);
  EXPECT_EQ(dest()->font, 8);
  set_mode(12);
  EXPECT_EQ(dest()->font, 16);
}

TEST_F(ScreenTest, ModeChangeHoldsTheFrameBuilderOnlyOnceWorkersRun) {
  // Headless (no workers): nobody would grant a hold, so none is asked for.
  set_mode(12);
  EXPECT_EQ(frame_hold, 0);
  EXPECT_EQ(previous_frame_valid, 0);

  // With workers, a stand-in frame builder grants the hold and sees the old screen meanwhile.
  bool released = false;
  // The builder records mode 12 at the grant, so the hold is taken before the screen is rebuilt
  // and released afterwards.
  EXPECT_EQ(run_beside_frame_builder([] { set_mode(13); }, &released), 12);
  EXPECT_TRUE(released);
  EXPECT_EQ(dest()->mode, 13);
  // A page switch alone does not hold the builder.
  EXPECT_EQ(
      run_beside_frame_builder([] { screen_set(0, 0, 1, 0, 0, kScreenActiveGiven); }, &released),
      -1);
  EXPECT_EQ(visible_image.slot_get(), page_slot(1));
}

}  // namespace
