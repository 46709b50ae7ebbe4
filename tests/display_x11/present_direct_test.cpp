// Frames put straight to a window: every pixel is the frame's (its alpha byte dropped), the
// rest of a larger window is black, and a larger frame is cut at the window's edges. Needs an X
// display; without one there is no window to put to.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

#include "display/present_direct.h"
#include "support/eventually.h"

namespace {

class PresentDirectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dpy_ = XOpenDisplay(nullptr);
    if (dpy_ == nullptr) GTEST_SKIP() << "no X display";
    const unsigned long white = WhitePixel(dpy_, DefaultScreen(dpy_));
    window_ =
        XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, kWidth, kHeight, 0, 0, white);
    XMapWindow(dpy_, window_);
    XSync(dpy_, False);
    ASSERT_TRUE(eventually([&] {
      XWindowAttributes a;
      return XGetWindowAttributes(dpy_, window_, &a) != 0 && a.map_state == IsViewable;
    }));
  }
  void TearDown() override {
    if (dpy_ == nullptr) return;
    XDestroyWindow(dpy_, window_);
    XCloseDisplay(dpy_);
  }

  // The window's pixels as 0xRRGGBB, rows top first.
  std::vector<uint32_t> window_pixels() {
    XImage* image = XGetImage(dpy_, window_, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    std::vector<uint32_t> out;
    if (image == nullptr) return out;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) out.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return out;
  }

  static constexpr int kWidth = 200;
  static constexpr int kHeight = 150;
  Display* dpy_ = nullptr;
  Window window_ = 0;
};

// A pattern in which every byte differs between neighbours, with an alpha byte the window must
// not show.
std::vector<uint32_t> pattern(int width, int height) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels.push_back(0x5A000000u | uint32_t(x * 37 + y) << 16 | uint32_t(x + y * 11) << 8 |
                       (uint32_t(x * y + 3) & 0xFF));
    }
  }
  return pixels;
}

TEST_F(PresentDirectTest, SmallerAndLargerFramesShowPixelForPixelFromTheTopLeftCorner) {
  struct Case {
    int width, height;
  };
  const Case cases[] = {{120, 100}, {kWidth, kHeight}, {260, 90}, {150, 400}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    const std::vector<uint32_t> frame = pattern(c.width, c.height);
    ASSERT_TRUE(present_direct(dpy_, window_, c.width, c.height, frame.data(), kWidth, kHeight));
    std::vector<uint32_t> expected;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool inside = x < c.width && y < c.height;
        expected.push_back(inside ? frame[size_t(y) * size_t(c.width) + size_t(x)] & 0xFFFFFF : 0);
      }
    }
    EXPECT_EQ(window_pixels(), expected);
  }
}

TEST_F(PresentDirectTest, NothingIsSentForAnEmptyFrameOrNoWindow) {
  const std::vector<uint32_t> frame = pattern(10, 10);
  ASSERT_TRUE(present_direct(dpy_, window_, 10, 10, frame.data(), kWidth, kHeight));
  const std::vector<uint32_t> before = window_pixels();
  EXPECT_FALSE(present_direct(dpy_, window_, 0, 10, frame.data(), kWidth, kHeight));
  EXPECT_FALSE(present_direct(dpy_, 0, 10, 10, frame.data(), kWidth, kHeight));
  EXPECT_FALSE(present_direct(nullptr, window_, 10, 10, frame.data(), kWidth, kHeight));
  EXPECT_EQ(window_pixels(), before);
}

}  // namespace
