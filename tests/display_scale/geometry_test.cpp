// Where the frame goes in an ordinary window: the largest whole multiple, centred; shrunk with
// its proportions when not even one fits; the first window's multiple; window coordinates back
// to frame pixels.
#include <gtest/gtest.h>

#include <climits>

#include "display/frame_geometry.h"

namespace {

TEST(ScaledPlacementTest, LargestWholeMultipleCentredOrShrunkWithProportions) {
  struct Case {
    int32_t ww, wh, fw, fh;
    int32_t x, y, w, h, multiple;
    bool smooth;
  };
  const Case cases[] = {
      {640, 480, 640, 480, 0, 0, 640, 480, 1, false},
      {1280, 960, 640, 480, 0, 0, 1280, 960, 2, false},
      {1500, 1100, 640, 480, 110, 70, 1280, 960, 2, false},
      {2560, 1440, 640, 480, 320, 0, 1920, 1440, 3, false},  // full screen of 2560 x 1440
      {1279, 959, 640, 480, 319, 239, 640, 480, 1, false},   // one short of 2x: 1x, centred
      {700, 479, 640, 480, 31, 0, 638, 479, 0, true},        // one row short: shrunk
      {500, 300, 640, 480, 50, 0, 400, 300, 0, true},        // the height limits
      {320, 400, 640, 480, 0, 80, 320, 240, 0, true},        // the width limits
      {1, 1, 640, 480, 0, 0, 1, 1, 0, true},
      {32767, 32767, 1, 1, 0, 0, 32767, 32767, 32767, false},
  };
  for (const Case& c : cases) {
    const ScaledPlacement p = scaled_placement(c.ww, c.wh, c.fw, c.fh);
    EXPECT_EQ(p.x, c.x) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.y, c.y) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.width, c.w) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.height, c.h) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.multiple, c.multiple) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.smooth, c.smooth) << c.ww << "x" << c.wh;
  }
  // Nothing to place on: the frame as it is, never an empty rectangle.
  const ScaledPlacement none = scaled_placement(0, -5, 640, 480);
  EXPECT_EQ(none.width, 640);
  EXPECT_EQ(none.height, 480);
}

TEST(ScaledPlacementTest, FirstWindowMultipleFromThreeQuartersOfTheUsableArea) {
  struct Case {
    int32_t aw, ah, fw, fh, multiple;
  };
  const Case cases[] = {
      {1280 * 3 / 4, 1024 * 3 / 4, 640, 480, 1},
      {1920 * 3 / 4, 1080 * 3 / 4, 640, 480, 1},
      {2560 * 3 / 4, 1440 * 3 / 4, 640, 480, 2},
      {3840 * 3 / 4, 2160 * 3 / 4, 640, 480, 3},
      {3840 * 3 / 4, 2160 * 3 / 4, 640, 400, 4},
      {100, 100, 640, 480, 1},
      {0, 0, 640, 480, 1},
      {INT32_MAX, INT32_MAX, 1, 1, INT32_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(multiple_fitting(c.aw, c.ah, c.fw, c.fh), c.multiple) << c.aw << "x" << c.ah;
  }
}

TEST(ScaledPlacementTest, WindowCoordinatesBecomeFramePixels) {
  struct Case {
    int32_t value, origin, extent, frame, pixel;
  };
  const Case cases[] = {
      {0, 0, 1280, 640, 0},       {1, 0, 1280, 640, 0},      {2, 0, 1280, 640, 1},
      {1279, 0, 1280, 640, 639},  {1280, 0, 1280, 640, 639},  // past the frame: its edge
      {-7, 0, 1280, 640, 0},      {110, 110, 1280, 640, 0},  {109, 110, 1280, 640, 0},
      {712, 110, 1920, 640, 200}, {INT32_MIN, 5, 3, 640, 0}, {INT32_MAX, 5, 3, 640, 639},
      {37, 0, 0, 640, 37},  // nothing drawn yet: as it is
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame_coordinate(c.value, c.origin, c.extent, c.frame), c.pixel) << c.value;
  }
}

}  // namespace
