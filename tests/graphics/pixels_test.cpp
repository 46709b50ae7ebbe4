// Pixel arrays in the legacy layout of each mode, the five put actions, the refusals, and
// every drawing operation in every graphics mode.
#include <vector>

#include "graphics/draw.h"
#include "graphics/draw_commands.h"
#include "graphics/pixels.h"
#include "graphics/view_world.h"
#include "graphics_fixture.h"

namespace {

std::vector<uint8_t> get(float x1, float y1, float x2, float y2, size_t bytes) {
  std::vector<uint8_t> a(bytes, 0xEE);
  pixels_get(x1, y1, x2, y2, a.data(), int64_t(a.size()), 0);
  return a;
}

TEST_F(GraphicsTest, ArraysHoldTheLegacyLayoutOfEachMode) {
  Image* img = use_mode(12);
  for (int32_t x = 0; x < 10; ++x) {
    draw_point(float(x), 0, uint32_t(x), kPointColourGiven);
    draw_point(float(x), 1, 15, kPointColourGiven);
  }
  // Header: width x 1 bit, height; then each row plane by plane, two bytes a plane.
  EXPECT_EQ(get(0, 0, 9, 1, 20),
            (std::vector<uint8_t>{10,   0,    2,    0,                             //
                                  0x55, 0x40, 0x33, 0x00, 0x0F, 0x00, 0x00, 0xC0,  //
                                  0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0}));
  // One byte short: refused, the array untouched.
  EXPECT_EQ(get(0, 0, 9, 1, 19), std::vector<uint8_t>(19, 0xEE));
  EXPECT_EQ(take_error(), 5u);
  (void)img;

  use_mode(1);
  for (int32_t x = 0; x < 5; ++x)
    draw_point(float(x), 0, uint32_t(x % 4 + x / 4), kPointColourGiven);
  EXPECT_EQ(get(0, 0, 4, 0, 6), (std::vector<uint8_t>{10, 0, 1, 0, 0x1B, 0x40}));

  use_mode(2);
  draw_point(1, 0, 1, kPointColourGiven);
  draw_point(8, 0, 1, kPointColourGiven);
  EXPECT_EQ(get(0, 0, 8, 0, 6), (std::vector<uint8_t>{9, 0, 1, 0, 0x40, 0x80}));

  use_mode(10);  // two planes
  draw_point(0, 0, 3, kPointColourGiven);
  draw_point(1, 0, 2, kPointColourGiven);
  EXPECT_EQ(get(0, 0, 1, 0, 6), (std::vector<uint8_t>{2, 0, 1, 0, 0x80, 0xC0}));

  use_mode(13);
  draw_point(1, 0, 200, kPointColourGiven);
  EXPECT_EQ(get(0, 0, 1, 1, 8), (std::vector<uint8_t>{16, 0, 2, 0, 0, 200, 0, 0}));

  use_mode(32, 4, 4);
  draw_point(1, 0, 0xFF112233, kPointColourGiven);
  EXPECT_EQ(get(0, 0, 1, 0, 12),
            (std::vector<uint8_t>{64, 0, 1, 0, 0, 0, 0, 0, 0x33, 0x22, 0x11, 0xFF}));
}

TEST_F(GraphicsTest, PutActionsCombineWithThePixels) {
  Image* img = use_mode(12);
  for (int32_t x = 0; x < 4; ++x) draw_point(float(x), 0, uint32_t(x * 5), kPointColourGiven);
  const std::vector<uint8_t> a = get(0, 0, 3, 0, 8);  // colours 0, 5, 10, 15
  struct Case {
    int32_t action;
    int32_t flags;
    uint32_t expected[4];
  };
  const Case cases[] = {
      {kPutPset, kPutActionGiven, {0, 5, 10, 15}}, {kPutPreset, kPutActionGiven, {15, 10, 5, 0}},
      {kPutAnd, kPutActionGiven, {0, 0, 10, 10}},  {kPutOr, kPutActionGiven, {10, 15, 10, 15}},
      {kPutXor, kPutActionGiven, {10, 15, 0, 5}},  {0, 0, {10, 15, 0, 5}},  // XOR by default
  };
  for (const Case& c : cases) {
    draw_line(100, 100, 103, 100, 10, 0, kLineFirstGiven | kLineColourGiven);
    pixels_put(100, 100, a.data(), int64_t(a.size()), c.action, c.flags);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(px(img, 100 + i, 100), c.expected[i]) << c.action;
  }
  // A rectangle reaching outside the view, a short array, a bad action: refused.
  pixels_put(637, 0, a.data(), int64_t(a.size()), 0, 0);
  EXPECT_EQ(take_error(), 5u);
  view_set(0, 0, 101, 200, 0, 0, kViewScreen);
  pixels_put(100, 100, a.data(), int64_t(a.size()), 0, 0);
  EXPECT_EQ(take_error(), 5u);
  pixels_put(0, 0, a.data(), int64_t(a.size()) - 1, 0, 0);
  EXPECT_EQ(take_error(), 5u);
  pixels_put(0, 0, a.data(), int64_t(a.size()), 6, kPutActionGiven);
  EXPECT_EQ(take_error(), 5u);
  pixels_get(0, 0, 200, 0, nullptr, 0, 0);  // the rectangle leaves the view
  EXPECT_EQ(take_error(), 5u);
}

// Every drawing operation in every graphics mode and on program images: the picture, read back
// through an array and put beside itself, is the same.
TEST_F(GraphicsTest, EveryOperationWorksInEveryMode) {
  for (int32_t mode : {1, 2, 7, 8, 9, 10, 11, 12, 13, 256, 32}) {
    Image* img = use_mode(mode, mode == 256 || mode == 32 ? 200 : 0, 100);
    const uint32_t top = mode == 32 ? 0xFFFFFFFF : img->colour_mask;
    const uint32_t mid = mode == 32 ? 0xFF00FF00 : 1;
    draw_line(2, 2, 60, 40, mid, 0, kLineFirstGiven | kLineColourGiven | kLineBox);
    draw_fill(10, 10, top, nullptr, mid, nullptr, kFillColourGiven | kFillBorderGiven);
    EXPECT_EQ(count(img, top), top == mid ? 59 * 39 : 57 * 37) << mode;  // two-colour modes
    draw_circle(30, 20, 10, mid, 0, 0, 1, kCircleColourGiven | kCircleAspectGiven);
    draw_fill(30, 20, mid, nullptr, 0, nullptr, kFillColourGiven);
    const std::string commands = "BM70,5 R10 D10 L10 U10";
    const StringDesc d = text_of(commands);
    draw_commands(&d);
    EXPECT_EQ(take_error(), 0u) << mode;
    EXPECT_EQ(px(img, 80, 15), img->last_draw_colour) << mode;
    const PixelLayout l = pixel_layout(img->mode, img->pixel_bits);
    std::vector<uint8_t> a(size_t(pixels_array_bytes(l, 81, 41)));
    pixels_get(0, 0, 80, 40, a.data(), int64_t(a.size()), 0);
    pixels_put(100, 50, a.data(), int64_t(a.size()), kPutPset, kPutActionGiven);
    EXPECT_EQ(take_error(), 0u) << mode;
    for (int32_t y = 0; y <= 40; ++y) {
      for (int32_t x = 0; x <= 80; ++x) {
        ASSERT_EQ(px(img, 100 + x, 50 + y), px(img, x, y)) << mode << " " << x << "," << y;
      }
    }
  }
}

}  // namespace
