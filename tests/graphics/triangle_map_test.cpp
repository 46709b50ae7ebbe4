// Textured triangles: a quad of two triangles against the same quad copied by image_copy,
// triangles that share edges drawing every pixel exactly once, and degenerate and enormous
// triangles.
#include <cmath>
#include <vector>

#include "graphics/image_copy.h"
#include "graphics_fixture.h"

namespace {

class TriangleTest : public GraphicsTest {
 public:
  static int32_t palette_image(int32_t w, int32_t h, const char* pixels) {
    const int32_t handle = image_new(w, h, 13, 1);
    Image* img = image_at(-handle);
    for (int32_t i = 0; i < w * h; ++i) img->pixels[i] = uint8_t(pixels[i] - '0');
    return handle;
  }
  static void map(std::initializer_list<float> s, std::initializer_list<float> d, int32_t flags) {
    triangle_map(std::data(s), std::data(d), flags);
  }
};

TEST_F(TriangleTest, ATexturedQuadIsPixelForPixelTheScaledCopy) {
  set_mode(13);
  source_set(palette_image(3, 2, "123456"));
  struct Case {
    float x1, y1, x2, y2;  // the copy's corners (inclusive pixels)
  };
  for (const Case c : {Case{1, 0, 5, 3}, Case{0, 0, 12, 6}, Case{2, 1, 3, 1}, Case{7, 5, 1, 1}}) {
    const int32_t copy = image_new(14, 8, 13, 1), tri = image_new(14, 8, 13, 1);
    dest_set(copy);
    image_copy(c.x1, c.y1, c.x2, c.y2, 0, 0, 0, 0, kCopyDestGiven | kCopyDestSecondGiven);
    // The same quad by its pixel corners; reversed corners mirror as the copy does.
    const float l = c.x1 <= c.x2 ? c.x1 : c.x1 + 1, r = c.x1 <= c.x2 ? c.x2 + 1 : c.x2;
    const float t = c.y1 <= c.y2 ? c.y1 : c.y1 + 1, b = c.y1 <= c.y2 ? c.y2 + 1 : c.y2;
    dest_set(tri);
    map({0, 0, 3, 0, 3, 2}, {l, t, r, t, r, b}, kTriangleSeamless);
    map({0, 0, 3, 2, 0, 2}, {l, t, r, b, l, b}, kTriangleSeamless);
    EXPECT_EQ(art(image_at(-tri), 0, 0, 13, 7), art(image_at(-copy), 0, 0, 13, 7))
        << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
  }
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(TriangleTest, TrianglesSharingEdgesDrawEveryPixelOnceWhenSeamless) {
  set_mode(12);
  const int32_t src = image_new(1, 1, 32, 1);
  reinterpret_cast<uint32_t*>(image_at(-src)->pixels)[0] = 0x80FFFFFF;
  source_set(src);
  dest_set(image_new(20, 20, 32, 1));
  Image* out = dest_image.get();
  const float s[6] = {0, 0, 1, 0, 1, 1};
  // A fan of four triangles around an inner point fills the box [2, 17) x [3, 15).
  const float fan[4][6] = {
      {2, 3, 17, 3, 8, 11}, {17, 3, 17, 15, 8, 11}, {17, 15, 2, 15, 8, 11}, {2, 15, 2, 3, 8, 11}};
  for (const auto& d : fan) triangle_map(s, d, kTriangleSeamless);
  const uint32_t once = 0x807F7F7F;  // half white over clear
  int64_t drawn = 0;
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      const bool inside = x >= 2 && x < 17 && y >= 3 && y < 15;
      EXPECT_EQ(px(out, x, y), inside ? once : 0u) << x << "," << y;
      drawn += px(out, x, y) != 0;
    }
  }
  EXPECT_EQ(drawn, 15 * 12);
  // A slanted quad: no pixel twice.
  clear_pixels(out);
  const float a[6] = {1, 1, 19, 4, 13, 18}, b[6] = {1, 1, 13, 18, 3, 12};
  triangle_map(s, a, kTriangleSeamless);
  triangle_map(s, b, kTriangleSeamless);
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 20; ++x) EXPECT_TRUE(px(out, x, y) == 0 || px(out, x, y) == once);
  }
  // Without the flag the shared edge is drawn by both.
  clear_pixels(out);
  const float c[6] = {0, 0, 8, 0, 8, 8}, d[6] = {0, 0, 8, 8, 0, 8};
  triangle_map(s, c, 0);
  triangle_map(s, d, 0);
  EXPECT_NE(px(out, 4, 4), once);
  EXPECT_EQ(px(out, 5, 2), once);
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(TriangleTest, DegenerateAndEnormousTriangles) {
  set_mode(13);
  source_set(palette_image(2, 2, "1234"));
  const int32_t handle = image_new(8, 8, 13, 1);
  dest_set(handle);
  Image* out = dest_image.get();
  map({0, 0, 2, 0, 2, 2}, {0, 0, 4, 4, 8, 8}, 0);  // collinear
  map({0, 0, 2, 0, 2, 2}, {3, 3, 3, 3, 3, 3}, 0);  // one point
  map({2, 2, 2, 2, 2, 2}, {0, 0, 8, 0, 0, 8}, 0);  // one source point: one texel
  EXPECT_EQ(count(out, 0), 64 - 36);
  EXPECT_EQ(count(out, 4), 36);
  EXPECT_EQ(take_error(), 0u);
  // Corners billions of pixels away: the view is covered, in a texel or two.
  clear_pixels(out);
  const float far = 2147483520.0f;
  map({0, 0, 2, 0, 0, 2}, {-far, -far, far, 0, 0, far}, 0);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(count(out, 0), 0);
  // Beyond 2^31, not finite, or texture points off the source: refused.
  const float big = 2147483648.0f;
  map({0, 0, 2, 0, 0, 2}, {0, 0, big, 0, 0, 4}, 0);
  EXPECT_EQ(take_error(), 5u);
  map({0, 0, 2, 0, 0, 2}, {0, 0, 4, 0, -INFINITY, 4}, 0);
  EXPECT_EQ(take_error(), 5u);
  map({0, 0, 3, 0, 0, 2}, {0, 0, 4, 0, 0, 4}, 0);
  EXPECT_EQ(take_error(), 5u);
  // The same image on both sides reads the texels as they were.
  source_set(handle);
  clear_pixels(out);
  out->pixels[0] = 7;
  map({0, 0, 1, 0, 1, 1}, {0, 0, 8, 0, 8, 8}, 0);
  EXPECT_EQ(count(out, 7), 36);
  EXPECT_EQ(take_error(), 0u);
}

}  // namespace
