// Circles, ellipses and arcs: golden pictures, default aspects by screen, arcs and radii, and
// the extremes of radius, aspect and angle.
#include <cmath>
#include <limits>

#include "graphics/draw.h"
#include "graphics/view_world.h"
#include "graphics_fixture.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int32_t kColourAspect = kCircleColourGiven | kCircleAspectGiven;

// Width and height of the drawn pixels' bounding box.
std::pair<int32_t, int32_t> extent(const Image* img, uint32_t colour) {
  int32_t x1 = img->width, y1 = img->height, x2 = -1, y2 = -1;
  for (int32_t y = 0; y < img->height; ++y) {
    for (int32_t x = 0; x < img->width; ++x) {
      if (GraphicsTest::px(img, x, y) != colour) continue;
      x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
    }
  }
  return {x2 - x1 + 1, y2 - y1 + 1};
}

TEST_F(GraphicsTest, CircleOfRadiusFourInModeThirteen) {
  Image* img = use_mode(13);
  draw_circle(5, 5, 4, 2, 0, 0, 1, kColourAspect);
  EXPECT_EQ(art(img, 0, 0, 10, 10),
            "...........\n"
            "....222....\n"
            "...2...2...\n"
            "..2.....2..\n"
            ".2.......2.\n"
            ".2.......2.\n"
            ".2.......2.\n"
            "..2.....2..\n"
            "...2...2...\n"
            "....222....\n"
            "...........\n");
  EXPECT_EQ(img->pen_x, 5);
  EXPECT_EQ(img->last_draw_colour, 2u);
}

TEST_F(GraphicsTest, EachOutlinePixelIsDrawnOnce) {
  Image* img = use_mode(32, 40, 40);
  for (float r : {0.0f, 1.0f, 2.0f, 7.0f, 15.0f}) {
    clear_pixels(img);
    draw_circle(20, 20, r, 0x80FFFFFF, 0, 0, 0.6f, kColourAspect);
    const uint32_t once = 0x80FFFFFF & 0x00FEFEFE;
    for (int32_t y = 0; y < 40; ++y) {
      for (int32_t x = 0; x < 40; ++x) {
        const uint32_t v = px(img, x, y) & 0xFFFFFF;
        ASSERT_TRUE(v == 0 || v == (once >> 1)) << r << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(GraphicsTest, DefaultAspectFollowsTheScreenShape) {
  struct Case {
    int32_t mode;
    std::pair<int32_t, int32_t> size;
  };
  // 4/3 x height/width: 1 on 640x480, 0.729 on 640x350, 0.833 on 320x200.
  const Case cases[] = {
      {12, {81, 81}}, {9, {81, 59}}, {13, {81, 67}}, {1, {81, 67}}, {2, {81, 35}}};
  for (const Case& c : cases) {
    Image* img = use_mode(c.mode);
    draw_circle(100, 100, 40, 1, 0, 0, 0, kCircleColourGiven);
    EXPECT_EQ(extent(img, 1), c.size) << c.mode;
  }
  // Above 1 the radius is the y radius and x shrinks.
  Image* img = use_mode(12);
  draw_circle(100, 100, 40, 1, 0, 0, 2, kColourAspect);
  EXPECT_EQ(extent(img, 1), std::make_pair(41, 81));
}

TEST_F(GraphicsTest, ArcsRunCounterClockwiseAndNegativeAnglesDrawRadii) {
  Image* img = use_mode(13);
  // The upper right quarter: from east to north.
  draw_circle(50, 50, 20, 3, 0, kPi / 2, 1, kColourAspect | kCircleStartGiven | kCircleEndGiven);
  for (int32_t y = 0; y < 200; ++y) {
    for (int32_t x = 0; x < 320; ++x) {
      if (px(img, x, y) == 3) {
        ASSERT_TRUE(x >= 50 && y <= 50) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(px(img, 70, 50), 3u);
  EXPECT_EQ(px(img, 50, 30), 3u);
  // Start above end wraps through east: north to east clockwise is not drawn.
  clear_pixels(img);
  draw_circle(50, 50, 20, 3, kPi / 2, 0.01f, 1,
              kColourAspect | kCircleStartGiven | kCircleEndGiven);
  EXPECT_EQ(px(img, 30, 50), 3u);
  EXPECT_EQ(px(img, 50, 70), 3u);
  EXPECT_EQ(px(img, 64, 36), 0u);
  // Negative angles: the radii to them as well (a pie slice).
  clear_pixels(img);
  draw_circle(50, 50, 20, 3, -kPi, -3 * kPi / 2, 1,
              kColourAspect | kCircleStartGiven | kCircleEndGiven);
  for (int32_t x = 30; x <= 50; ++x) EXPECT_EQ(px(img, x, 50), 3u) << x;
  for (int32_t y = 50; y <= 70; ++y) EXPECT_EQ(px(img, 50, y), 3u) << y;
  EXPECT_EQ(px(img, 36, 64), 3u);  // on the lower left quarter
  EXPECT_EQ(px(img, 64, 36), 0u);
}

TEST_F(GraphicsTest, CircleExtremes) {
  Image* img = use_mode(12);
  draw_circle(10, 10, 0, 4, 0, 0, 1, kColourAspect);
  EXPECT_EQ(count(img, 4), 1);
  EXPECT_EQ(px(img, 10, 10), 4u);
  // Huge radii: only what lies in the view, at once.
  draw_circle(320, 240, 1e9f, 5, 0, 0, 1, kColourAspect);
  draw_circle(320, 1e9f + 100, 1e9f, 6, 0, 0, 1, kColourAspect);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(count(img, 5), 0);
  EXPECT_EQ(count(img, 6), 640);  // the top of the circle, flat across the screen at row 100
  // Aspect 0 and 1e-30 flatten to a line; infinity to a vertical line.
  clear_pixels(img);
  draw_circle(100, 100, 10, 1, 0, 0, 0, kColourAspect);
  draw_circle(100, 200, 10, 2, 0, 0, 1e-30f, kColourAspect);
  draw_circle(300, 100, 10, 3, 0, 0, std::numeric_limits<float>::infinity(), kColourAspect);
  EXPECT_EQ(extent(img, 1), std::make_pair(21, 1));
  EXPECT_EQ(extent(img, 2), std::make_pair(21, 1));
  EXPECT_EQ(extent(img, 3), std::make_pair(1, 21));
  EXPECT_EQ(take_error(), 0u);
  // Refused: angles beyond 2 pi, negative or NaN radius, NaN aspect, a radius beyond 2^31.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  draw_circle(1, 1, 5, 1, 6.3f, 0, 1, kColourAspect | kCircleStartGiven);
  EXPECT_EQ(take_error(), 5u);
  draw_circle(1, 1, 5, 1, 0, -7, 1, kColourAspect | kCircleEndGiven);
  EXPECT_EQ(take_error(), 5u);
  draw_circle(1, 1, -5, 1, 0, 0, 1, kColourAspect);
  EXPECT_EQ(take_error(), 5u);
  draw_circle(1, 1, nan, 1, 0, 0, 1, kColourAspect);
  EXPECT_EQ(take_error(), 5u);
  draw_circle(1, 1, 5, 1, 0, 0, nan, kColourAspect);
  EXPECT_EQ(take_error(), 5u);
  draw_circle(1, 1, 1e30f, 1, 0, 0, 1, kColourAspect);
  EXPECT_EQ(take_error(), 5u);
}

TEST_F(GraphicsTest, CircleRadiusIsInWorldXUnits) {
  Image* img = use_mode(12);
  world_set(0, 0, 63.9f, 47.9f, 0);  // ten pixels a unit
  draw_circle(32, 24, 4, 1, 0, 0, 1, kColourAspect);
  EXPECT_EQ(extent(img, 1), std::make_pair(81, 81));
  EXPECT_NEAR(pen_get(0), 320, 0.5);
}

}  // namespace
