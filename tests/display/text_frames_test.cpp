// Frames of text pages: glyphs and colours, blinking, the cursor, and redrawing only what
// changed.
#include "frame_fixture.h"
#include "screen/image_handles.h"

namespace {

using TextFrameTest = FrameTest;

TEST_F(TextFrameTest, StartScreenGlyphsInTheirColours) {
  set_cell(1, 1, 'A', 0x1E);
  ASSERT_TRUE(build());
  EXPECT_EQ(newest().width.load(), 640);
  EXPECT_EQ(newest().height.load(), 400);
  EXPECT_EQ(frame_width.load(), 640);
  EXPECT_EQ(frame_height.load(), 400);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      EXPECT_EQ(pixel(x, y), glyph_set('A', x, y) ? colour(14) : colour(1)) << x << "," << y;
    }
  }
  // A blank cell elsewhere: grey on black, so black throughout.
  EXPECT_EQ(pixel(8 * 5 + 3, 16 * 3 + 7), colour(0));
  EXPECT_EQ(colour(14), 0xFFFFFF55u);
}

TEST_F(TextFrameTest, NoNewFrameUntilSomethingVisibleChanges) {
  ASSERT_TRUE(build());
  present_all();
  EXPECT_FALSE(build());
  EXPECT_FALSE(build());
  print("x");
  EXPECT_TRUE(build());
  EXPECT_FALSE(build());
  EXPECT_EQ(frame_done.load(), 1);
}

TEST_F(TextFrameTest, BlinkPhaseChangesEveryEightAttempts) {
  ASSERT_TRUE(build());
  struct Step {
    int32_t attempts;
    bool new_frame;
  };
  const Step steps[] = {{1, false},  {7, false}, {8, true},  {9, false},
                        {15, false}, {16, true}, {24, true}, {31, false}};
  for (const Step& s : steps) {
    frame_attempts = s.attempts;
    present_all();
    EXPECT_EQ(build(), s.new_frame) << "attempts " << s.attempts;
  }
}

TEST_F(TextFrameTest, BlinkingCharacterVanishesInTheSecondHalfOfThePeriod) {
  // Attribute: blink, background 2 (green), foreground 15.
  set_cell(2, 3, 219, 0xAF);
  const int32_t x = 2 * 8 + 4, y = 16 + 8;
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(x, y), colour(15));
  frame_attempts = 8;
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(x, y), colour(2));
  frame_attempts = 16;
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(x, y), colour(15));
}

TEST(CursorRowsTable, EveryRowOfTheShapeTable) {
  struct Case {
    int32_t start, end, height, first, last;
  };
  const Case cases[] = {
      {6, 7, 16, 13, 14},                     // the two bottom rows end at row 14 in a 16-row cell
      {0, 31, 16, 0, 15},                     // rows 0 to the bottom
      {12, 10, 16, 10, 15},                   // end before start: from the end row to the bottom
      {5, 0, 16, 0, -1},                      // end 0 with another start: none
      {0, 0, 16, 0, 0},                       // row 0
      {3, 3, 16, 3, 3},                       // a single early row
      {4, 4, 16, 14, 14},                     // a single later row: the bottom one
      {4, 4, 8, 7, 7},      {6, 7, 8, 6, 7},  // other heights end at the last row
      {3, 5, 16, 12, 14},                     // bottom three
      {3, 9, 16, 8, 15},                      // half of the cell
      {3, 9, 14, 7, 13},    {1, 3, 16, 1, 3},   {1, 9, 16, 1, 15}, {2, 3, 16, 2, 3},
      {2, 4, 16, 12, 14},   {2, 9, 16, 2, 15},  {20, 20, 8, 7, 7}, {12, 13, 8, 6, 7},
      {9, 30, 8, 4, 7},     {20, 10, 8, 0, -1},  // rows that start below the cell paint nothing
  };
  for (const Case& c : cases) {
    const CursorRows r = cursor_rows(c.start, c.end, c.height);
    if (c.last < c.first) {
      EXPECT_LT(r.last, r.first) << c.start << "-" << c.end;
    } else {
      EXPECT_EQ(r.first, c.first) << c.start << "-" << c.end << " in " << c.height;
      EXPECT_EQ(r.last, c.last) << c.start << "-" << c.end << " in " << c.height;
    }
  }
}

TEST_F(TextFrameTest, CursorPaintsItsRowsInTheCellForegroundWhileVisible) {
  set_cell(3, 10, ' ', 0x1C);  // light red on blue
  page()->cursor_row = 3;
  page()->cursor_col = 10;
  page()->cursor_shown = 1;
  page()->cursor_start_line = 6;
  page()->cursor_end_line = 7;
  ASSERT_TRUE(build());
  const int32_t x0 = 9 * 8, y0 = 2 * 16;
  EXPECT_EQ(pixel(x0 + 3, y0 + 13), colour(1)) << "hidden in the first half of the period";
  frame_attempts = 8;
  ASSERT_TRUE(build());
  for (int32_t y = 0; y < 16; ++y) {
    const uint32_t want = (y == 13 || y == 14) ? colour(12) : colour(1);
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(pixel(x0 + x, y0 + y), want) << x << "," << y;
  }
}

TEST_F(TextFrameTest, CursorAfterDeferredWrapShowsAtTheNextRowStart) {
  page()->cursor_shown = 1;
  page()->cursor_start_line = 0;
  page()->cursor_end_line = 31;
  page()->cursor_row = 4;
  page()->cursor_col = 80;
  page()->wrap_pending = 2;
  frame_attempts = 8;
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(0, 4 * 16 + 5), colour(7));
  EXPECT_EQ(pixel(79 * 8, 3 * 16 + 5), colour(0));
  // On the last row it stays where it is.
  page()->cursor_row = 25;
  previous_frame_valid = 0;
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(79 * 8 + 2, 24 * 16 + 5), colour(7));
}

TEST_F(TextFrameTest, OnlyChangedCellsAreDrawn) {
  set_cell(10, 10, 'Q', 0x07);
  ASSERT_TRUE(build());
  // Paint a mark into the last frame where nothing will change: a frame that redrew that cell
  // would lose the mark, one that copied it keeps it.
  const int32_t mark_x = 20 * 8 + 1, mark_y = 5 * 16 + 1;
  newest().pixels.load()[mark_y * 640 + mark_x] = 0xFF123456;
  newest().pixels.load()[(9 * 16 + 3) * 640 + 9 * 8 + 3] = 0xFF123456;
  set_cell(10, 10, 'R', 0x07);
  present_all();
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(mark_x, mark_y), 0xFF123456u) << "unchanged cell copied";
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      EXPECT_EQ(pixel(9 * 8 + x, 9 * 16 + y), glyph_set('R', x, y) ? colour(7) : colour(0));
    }
  }
}

TEST_F(TextFrameTest, BlinkPhaseRedrawsBlinkingCellsOnly) {
  set_cell(1, 1, 'B', 0x87);
  ASSERT_TRUE(build());
  newest().pixels.load()[0] = 0xFF123456;             // in the blinking cell
  newest().pixels.load()[16 * 640 + 8] = 0xFF654321;  // in a still cell
  frame_attempts = 8;
  present_all();
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(0, 0), colour(0));
  EXPECT_EQ(pixel(8, 16), 0xFF654321u);
}

TEST_F(TextFrameTest, CursorMovedToAnUnchangedCellAppearsAtTheNextVisiblePhase) {
  page()->cursor_shown = 1;
  page()->cursor_start_line = 0;
  page()->cursor_end_line = 31;
  page()->cursor_row = 1;
  page()->cursor_col = 1;
  frame_attempts = 8;
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(2, 2), colour(7)) << "cursor shown at (1, 1)";
  page()->cursor_col = 5;
  present_all();
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(2, 2), colour(0)) << "old cursor cell redrawn without it";
  EXPECT_EQ(pixel(4 * 8 + 2, 2), colour(0)) << "new cell not drawn in the same phase";
  frame_attempts = 16;
  present_all();
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(4 * 8 + 2, 2), colour(0));
  frame_attempts = 24;
  present_all();
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(4 * 8 + 2, 2), colour(7));
}

TEST_F(TextFrameTest, DrawingOnlyWhatChangedGivesTheFullFrame) {
  page()->cursor_shown = 1;
  page()->cursor_start_line = 12;
  page()->cursor_end_line = 13;
  const auto step = [&](auto change) {
    change();
    present_all();
    build();
    const std::vector<uint32_t> incremental = newest_pixels();
    present_all();
    const std::vector<uint32_t> full = full_rebuild();
    ASSERT_EQ(incremental.size(), full.size());
    size_t differ = 0;
    while (differ < full.size() && incremental[differ] == full[differ]) ++differ;
    EXPECT_EQ(differ, full.size())
        << "first difference at x " << differ % 640 << " y " << differ / 640;
  };
  // A cursor moved within one blink phase shows only from the next phase (see above), so the
  // moves here come with a phase change.
  step([] { print("Hello, frames"); });
  step([] { frame_attempts = 8; });
  step([] { set_cell(7, 40, 'z', 0x9C); });
  step([] {
    page()->cursor_row = 7;
    page()->cursor_col = 40;
    frame_attempts = 16;
  });
  step([] { frame_attempts = 24; });
  step([] {
    set_cell(7, 40, 'y', 0x1A);
    page()->cursor_col = 41;
    frame_attempts = 32;
  });
  step([] {
    frame_attempts = 40;
    page()->palette->entry[10] = 0xFF102030;
  });
}

TEST_F(TextFrameTest, AfterAModeChangeTheFrameIsBuiltFromScratch) {
  ASSERT_TRUE(build());
  newest().pixels.load()[100] = 0xFF123456;
  set_mode(12);
  set_mode(0);
  present_all();
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(100, 0), colour(0));
}

TEST_F(TextFrameTest, WideFontsDrawEachGlyphPixelTwice) {
  text_size_set(0, 40, 25, kTextColsGiven | kTextRowsGiven);
  ASSERT_EQ(page()->font, 17);
  set_cell(1, 1, 'M', 0x07);
  ASSERT_TRUE(build());
  EXPECT_EQ(newest().width.load(), 640);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      EXPECT_EQ(pixel(x, y), glyph_set('M', x / 2, y) ? colour(7) : colour(0)) << x << "," << y;
    }
  }
}

}  // namespace
