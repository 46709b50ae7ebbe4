// Points, reading pixels and the cursor, lines, boxes and styles: golden pictures, clipping that
// draws exactly the pixels of the whole line, and the arguments that are refused.
#include <cmath>
#include <limits>
#include <random>

#include "graphics/draw.h"
#include "graphics/view_world.h"
#include "graphics_fixture.h"

namespace {

TEST_F(GraphicsTest, PointSetsOnePixelMovesTheCursorAndKeepsTheColour) {
  Image* img = use_mode(12);
  draw_point(10, 20, 4, kPointColourGiven);
  EXPECT_EQ(px(img, 10, 20), 4u);
  EXPECT_EQ(img->pen_x, 10);
  EXPECT_EQ(img->pen_y, 20);
  EXPECT_EQ(img->last_draw_colour, 4u);
  // Step: relative to the cursor; no colour: fg; colours are masked with the mode's mask.
  draw_point(2, -1, 0, kPointStep);
  EXPECT_EQ(px(img, 12, 19), 15u);
  draw_point(3, 3, 0x13, kPointColourGiven);
  EXPECT_EQ(px(img, 3, 3), 3u);
  // Rounded to the nearest pixel, halves away from zero.
  draw_point(4.5f, 5.49f, 2, kPointColourGiven);
  EXPECT_EQ(px(img, 5, 5), 2u);
  // The reset form draws in the background colour unless given one.
  draw_point(10, 20, 0, 0);
  draw_point_reset(10, 20, 0, 0);
  EXPECT_EQ(px(img, 10, 20), 0u);
  EXPECT_EQ(img->last_draw_colour, 0u);
  // Outside the image: nothing drawn, no error, the cursor still moves.
  draw_point(-5, 700, 1, kPointColourGiven);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(img->pen_x, -5);
}

TEST_F(GraphicsTest, PointGetReadsTheSourceAndAnswersMinusOneOutsideTheView) {
  Image* screen = use_mode(13);
  draw_point(7, 8, 200, kPointColourGiven);
  EXPECT_EQ(point_get(7, 8), 200);
  EXPECT_EQ(point_get(-1, 8), -1);
  EXPECT_EQ(point_get(320, 0), -1);
  view_set(10, 10, 20, 20, 0, 0, kViewScreen);
  EXPECT_EQ(point_get(7, 8), -1);
  draw_point(12, 12, 9, kPointColourGiven);
  EXPECT_EQ(point_get(12, 12), 9);
  // Reads come from source_image, writes go to dest_image.
  const int32_t other = image_new(8, 8, 32, 1);
  source_set(other);
  draw_point(1, 1, 5, kPointColourGiven);  // clipped: the screen's view
  draw_point(12, 13, 5, kPointColourGiven);
  EXPECT_EQ(point_get(1, 1), 0);
  dest_set(other);
  draw_point(1, 1, 0xFF123456, kPointColourGiven);
  EXPECT_EQ(point_get(1, 1), 0xFF123456);
  EXPECT_EQ(px(screen, 12, 13), 5u);
}

TEST_F(GraphicsTest, PenGetGivesViewAndWorldCoordinatesOfTheCursor) {
  use_mode(12);
  world_set(0, 0, 639, 479, 0);  // y grows upward
  draw_point(100, 400, 0, 0);
  EXPECT_EQ(pen_get(0), 100);
  EXPECT_EQ(pen_get(1), 79);
  EXPECT_EQ(pen_get(2), 100);
  EXPECT_EQ(pen_get(3), 400);
  pen_get(4);
  EXPECT_EQ(take_error(), 5u);
  pen_get(-1);
  EXPECT_EQ(take_error(), 5u);
}

TEST_F(GraphicsTest, LinesDrawBothEndsWithTheLegacyStepRule) {
  Image* img = use_mode(13);
  draw_line(0, 0, 5, 2, 4, 0, kLineFirstGiven | kLineColourGiven);
  draw_line(10, 0, 11, 3, 5, 0, kLineFirstGiven | kLineColourGiven);
  EXPECT_EQ(art(img, 0, 0, 11, 3),
            "44........5.\n"
            "..44......5.\n"
            "....44.....5\n"
            "...........5\n");
  EXPECT_EQ(img->pen_x, 11);
  EXPECT_EQ(img->pen_y, 3);
  EXPECT_EQ(img->last_draw_colour, 5u);
}

TEST_F(GraphicsTest, LineStartsAtTheCursorAndStepsAreRelative) {
  Image* img = use_mode(13);
  draw_point(2, 2, 0, kPointColourGiven);
  // From the cursor to (2, 5).
  draw_line(0, 0, 2, 5, 1, 0, kLineColourGiven);
  // First point relative to the cursor (2, 5): (4, 5); second relative to the first: (6, 5).
  draw_line(2, 0, 2, 0, 2, 0,
            kLineFirstGiven | kLineFirstStep | kLineSecondStep | kLineColourGiven);
  EXPECT_EQ(art(img, 2, 2, 6, 5),
            "1....\n"
            "1....\n"
            "1....\n"
            "1.222\n");
  EXPECT_EQ(img->pen_x, 6);
}

TEST_F(GraphicsTest, StyleRunsFromItsTopBitAndGoesOnRoundTheBox) {
  Image* img = use_mode(13);
  draw_line(0, 0, 15, 0, 4, 0xF0F0, kLineFirstGiven | kLineColourGiven | kLineStyleGiven);
  EXPECT_EQ(art(img, 0, 0, 15, 0), "4444....4444....\n");
  draw_line(0, 2, 3, 4, 4, 0xAAAA, kLineFirstGiven | kLineColourGiven | kLineStyleGiven | kLineBox);
  EXPECT_EQ(art(img, 0, 2, 3, 4),
            "4.4.\n"
            "...4\n"
            "4.4.\n");
  // A box fill ignores the style.
  draw_line(6, 2, 8, 4, 3, 0x8000,
            kLineFirstGiven | kLineColourGiven | kLineStyleGiven | kLineBoxFill);
  EXPECT_EQ(art(img, 6, 2, 8, 4), "333\n333\n333\n");
}

TEST_F(GraphicsTest, BoxOutlinesDrawEachPixelOnceAndDegenerateBoxesWork) {
  Image* img = use_mode(32, 12, 6);
  // Half-transparent white: a pixel drawn twice would come out brighter.
  const uint32_t half = 0x80FFFFFF;
  draw_line(9, 4, 1, 1, half, 0, kLineFirstGiven | kLineColourGiven | kLineBox);
  const uint32_t once = px(img, 1, 1);
  int64_t n = 0;
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 12; ++x) {
      if (px(img, x, y) != 0) {
        ++n;
        EXPECT_EQ(px(img, x, y), once) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(n, 2 * 9 + 2 * 2);
  clear_pixels(img);
  draw_line(3, 0, 3, 0, half, 0, kLineFirstGiven | kLineColourGiven | kLineBox);
  draw_line(5, 0, 5, 3, half, 0, kLineFirstGiven | kLineColourGiven | kLineBox);
  EXPECT_EQ(art(img, 0, 0, 6, 3), "...#.#.\n.....#.\n.....#.\n.....#.\n");
  EXPECT_EQ(px(img, 5, 1), once);
}

// The pixels a clipped line draws are exactly those of the whole line inside the view.
TEST_F(GraphicsTest, ClippedLinesDrawThePixelsOfTheWholeLine) {
  Image* img = use_mode(13);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coord(-400, 700);
  std::vector<uint8_t> whole(size_t(320) * 200);
  for (int k = 0; k < 300; ++k) {
    const float x1 = float(coord(random)), y1 = float(coord(random));
    const float x2 = float(coord(random)), y2 = float(coord(random));
    const uint16_t style = uint16_t(random());
    const int32_t flags = kLineFirstGiven | kLineColourGiven | (k % 2 ? kLineStyleGiven : 0);
    view_reset();
    clear_pixels(img);
    draw_line(x1, y1, x2, y2, 1, style, flags);
    std::memcpy(whole.data(), img->pixels, whole.size());
    view_set(50, 40, 250, 150, 0, 0, kViewScreen);
    clear_pixels(img);
    draw_line(x1, y1, x2, y2, 1, style, flags);
    for (int32_t y = 0; y < 200; ++y) {
      for (int32_t x = 0; x < 320; ++x) {
        const bool inside = x >= 50 && x <= 250 && y >= 40 && y <= 150;
        ASSERT_EQ(px(img, x, y), inside ? whole[size_t(y) * 320 + x] : 0)
            << x1 << "," << y1 << "-" << x2 << "," << y2 << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(GraphicsTest, LinesOfBillionsOfPixelsDrawOnlyWhatIsVisible) {
  Image* img = use_mode(12);
  draw_line(-1e9f, 10, 1e9f, 10, 2, 0, kLineFirstGiven | kLineColourGiven);
  draw_line(-1e9f, -1e9f, 1e9f, 1e9f, 3, 0, kLineFirstGiven | kLineColourGiven);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(count(img, 2), 639);  // row 10 but for the diagonal's pixel
  EXPECT_EQ(px(img, 10, 10), 3u);
  EXPECT_EQ(count(img, 3), 480);
  // The style stays anchored at the far end: pixel i of the line is bit i mod 16, and the
  // pixel at x lies 1e9 + x steps from the start.
  clear_pixels(img);
  draw_line(-1e9f, -1e9f, 1e9f, 1e9f, 3, 0x8000,
            kLineFirstGiven | kLineColourGiven | kLineStyleGiven);
  for (int32_t x = 0; x < 480; ++x) EXPECT_EQ(px(img, x, x), x % 16 == 0 ? 3u : 0u) << x;
}

TEST_F(GraphicsTest, ExtremeAndTextImageArgumentsRaiseFive) {
  Image* img = use_mode(12);
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), -1e30f, 3e9f};
  for (float v : bad) {
    draw_point(v, 0, 1, kPointColourGiven);
    EXPECT_EQ(take_error(), 5u) << v;
    draw_line(0, 0, 5, v, 1, 0, kLineFirstGiven | kLineColourGiven);
    EXPECT_EQ(take_error(), 5u) << v;
    point_get(0, v);
    EXPECT_EQ(take_error(), 5u) << v;
  }
  EXPECT_EQ(count(img, 0), 640 * 480);
  EXPECT_EQ(img->pen_x, 320);
  set_mode(0);
  draw_point(1, 1, 1, 0);
  EXPECT_EQ(take_error(), 5u);
  draw_line(1, 1, 2, 2, 1, 0, kLineFirstGiven);
  EXPECT_EQ(take_error(), 5u);
  point_get(1, 1);
  EXPECT_EQ(take_error(), 5u);
  // Nothing happens while an error is pending.
  set_mode(13);
  raise_error(9);
  draw_point(1, 1, 1, kPointColourGiven);
  EXPECT_EQ(take_error(), 9u);
  EXPECT_EQ(px(dest_image.get(), 1, 1), 0u);
}

}  // namespace
