// A scaled sprite and outline text in the real window: the program draws them on a 32-bit
// screen, and the window's pixels, read back from the X server, are the frame of the same
// picture built in process.
#include <gtest/gtest.h>

#include "program/imaging_scene.h"
#include "screen/image.h"
#include "support/headless_frame.h"
#include "screen/palettes.h"
#include "window_shows.h"
#include "x_session.h"

namespace {

TEST(ImagingWindowTest, TheWindowShowsAScaledSpriteAndOutlineText) {
  XSession x;
  if (!x.ok()) GTEST_SKIP() << "no X display";
  const std::vector<uint32_t> expected = headless_frame(draw_imaging_scene).pixels;
  ASSERT_EQ(expected.size(), size_t(640) * 480);
  auto at = [&](int32_t px, int32_t py) { return expected[size_t(py) * 640 + px]; };
  // Sprite pixel (7, 7) is colour 9 + (3 + 7) % 4 = 11 (light cyan), three pixels square, and
  // mirrored in the second copy; the key colour left the corner clear.
  for (int32_t d : {0, 1, 2}) {
    EXPECT_EQ(at(61 + d % 3, 61 + d), DefaultPalette256[11] & 0xFFFFFF);
    EXPECT_EQ(at(97 + d % 3, 61 + d), DefaultPalette256[11] & 0xFFFFFF);
  }
  EXPECT_EQ(at(40, 40), 0u);
  // The text is on row 4 of the 32-pixel grid from pixel 40: background in its cells, yellow
  // ink, and anti-aliased edges between.
  int64_t ink = 0, edge = 0;
  for (int32_t py = 96; py < 128; ++py) {
    for (int32_t px = 40; px < 300; ++px) {
      ink += at(px, py) == 0xFFFF55;
      edge += at(px, py) != 0xFFFF55 && at(px, py) != 0x000040;
    }
  }
  EXPECT_GT(ink, 300);
  EXPECT_GT(edge, 100);
  EXPECT_EQ(at(40, 95), 0u);

  expect_window_shows(x, "imaging", expected);
}

}  // namespace
