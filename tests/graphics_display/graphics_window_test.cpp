// The drawing operations in the real window: the program draws a picture, and the window's
// pixels, read back from the X server, are the frame of the same picture built in process.
#include <gtest/gtest.h>

#include "program/scene.h"
#include "screen/image.h"
#include "support/headless_frame.h"
#include "window_shows.h"
#include "x_session.h"

namespace {

TEST(GraphicsWindowTest, TheWindowShowsTheDrawnPicturePixelForPixel) {
  XSession x;
  if (!x.ok()) GTEST_SKIP() << "no X display";
  const std::vector<uint32_t> expected = headless_frame(draw_graphics_scene).pixels;
  ASSERT_EQ(expected.size(), size_t(640) * 480);
  // The picture has what was drawn: the view's fill, the box's fill, the circle's colour.
  EXPECT_EQ(expected[size_t(100) * 640 + 100], 0xAA0000u);  // red (4) inside the box
  EXPECT_EQ(expected[size_t(25) * 640 + 600], 0x0000AAu);   // blue (1) view fill

  expect_window_shows(x, "graphics", expected);
}

}  // namespace
