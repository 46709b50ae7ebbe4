// Copies between images: scaling up and down, mirroring, palette and 32-bit colours, the key
// colour, blending, clipping to the view, copies within one image, and rectangles at the edges
// of what coordinates can say.
#include <cmath>
#include <vector>

#include "graphics/image_copy.h"
#include "graphics/pixel_transfer.h"
#include "graphics/view_world.h"
#include "graphics_fixture.h"
#include "screen/palettes.h"

namespace {

class ImageCopyTest : public GraphicsTest {
 public:
  // A program image of the mode whose rows are the lines of the art (digits and letters as in
  // art(); '.' is 0).
  static int32_t image_of(int32_t mode, const std::vector<std::string>& rows) {
    const int32_t h = int32_t(rows.size()), w = int32_t(rows[0].size());
    const int32_t handle = image_new(w, h, mode, 1);
    Image* img = image_at(-handle);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const char c = rows[y][x];
        const uint32_t v = c == '.' ? 0 : c <= '9' ? uint32_t(c - '0') : uint32_t(c - 'a' + 10);
        if (img->pixel_bytes == 4) {
          reinterpret_cast<uint32_t*>(img->pixels)[y * w + x] = v ? 0xFF000000u | v : 0;
        } else {
          img->pixels[y * w + x] = uint8_t(v);
        }
      }
    }
    return handle;
  }
  static Image* target(int32_t mode, int32_t w, int32_t h) {
    const int32_t handle = image_new(w, h, mode, 1);
    dest_set(handle);
    return dest_image.get();
  }
  static std::string all(const Image* img) {
    return art(img, 0, 0, img->width - 1, img->height - 1);
  }
};

constexpr int32_t kBoth = kCopyDestGiven | kCopyDestSecondGiven;

TEST_F(ImageCopyTest, ScalesUpAndDownAndMirrorsByReversedCorners) {
  set_mode(13);
  source_set(image_of(13, {"12", "34"}));
  Image* out = target(13, 6, 6);
  struct Case {
    float x1, y1, x2, y2;
    const char* expected;
  };
  const Case cases[] = {
      {0, 0, 3, 3, "1122..\n1122..\n3344..\n3344..\n......\n......\n"},  // 2x
      {0, 0, 5, 5, "111222\n111222\n111222\n333444\n333444\n333444\n"},  // 3x
      {3, 0, 0, 3, "2211..\n2211..\n4433..\n4433..\n......\n......\n"},  // mirrored in x
      {0, 3, 3, 0, "3344..\n3344..\n1122..\n1122..\n......\n......\n"},  // mirrored in y
      {5, 5, 0, 0, "444333\n444333\n444333\n222111\n222111\n222111\n"},  // both ways
  };
  for (const Case& c : cases) {
    clear_pixels(out);
    image_copy(c.x1, c.y1, c.x2, c.y2, 0, 0, 0, 0, kBoth);
    EXPECT_EQ(all(out), c.expected) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
  }
  // Down: every second pixel of a 6 x 2 row, the lower one of each pair.
  source_set(image_of(13, {"123456", "789abc"}));
  Image* small = target(13, 3, 1);
  image_copy(0, 0, 2, 0, 0, 0, 0, 0, kBoth);
  EXPECT_EQ(all(small), "135\n");
  // Only the first corner: unscaled there; a reversed source rectangle mirrors.
  Image* wide = target(13, 8, 2);
  image_copy(1, 0, 0, 0, 4, 0, 1, 1, kCopyDestGiven | kCopySourceGiven);
  EXPECT_EQ(all(wide), ".5432...\n.ba98...\n");
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(ImageCopyTest, PaletteColoursBecomeOpaque32BitAndTheKeyColourStaysClear) {
  set_mode(13);
  const int32_t sprite = image_of(13, {"1.", ".4"});
  image_at(-sprite)->key_colour = 0;
  source_set(sprite);
  Image* out = target(32, 4, 2);
  auto* px32 = reinterpret_cast<uint32_t*>(out->pixels);
  std::fill(px32, px32 + 8, 0x11223344u);
  image_copy(0, 0, 3, 1, 0, 0, 0, 0, kBoth);
  EXPECT_EQ(px32[0], 0xFF0000AAu);  // palette 1 of the 256-colour table
  EXPECT_EQ(px32[1], 0xFF0000AAu);
  EXPECT_EQ(px32[2], 0x11223344u);  // the key colour: untouched
  EXPECT_EQ(px32[6], 0xFFAA0000u);  // palette 4
  EXPECT_EQ(px32[4], 0x11223344u);
  // A palette target keeps its pixels under the key too, and masks indices to its depth.
  const int32_t bright = image_of(13, {"f."});
  image_at(-bright)->key_colour = 0;
  source_set(bright);
  Image* mono = target(2, 2, 1);
  mono->pixels[1] = 1;
  image_copy(0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(all(mono), "11\n");
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(ImageCopyTest, ThirtyTwoBitSourcesBlendUnlessBlendingIsOffAndNeverGoOntoPalettes) {
  set_mode(12);
  const int32_t src = image_new(3, 1, 32, 1);
  auto* s = reinterpret_cast<uint32_t*>(image_at(-src)->pixels);
  s[0] = 0x80FF0000;
  s[1] = 0x00FFFFFF;
  s[2] = 0x4000FF00;
  source_set(src);
  Image* out = target(32, 3, 1);
  auto* d = reinterpret_cast<uint32_t*>(out->pixels);
  const uint32_t under = 0xFF204060;
  std::fill(d, d + 3, under);
  image_copy(0, 0, 0, 0, 0, 0, 0, 0, 0);
  // The same as writing each pixel through the image's own blending.
  const int32_t ref = image_new(3, 1, 32, 1);
  auto* r = reinterpret_cast<uint32_t*>(image_at(-ref)->pixels);
  std::fill(r, r + 3, under);
  for (int x = 0; x < 3; ++x) image_pixel_put(image_at(-ref), x, 0, s[x]);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(d[x], r[x]) << x;
  EXPECT_EQ(d[1], under);
  out->blend_off = 1;
  image_copy(0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(d[0], 0x80FF0000u);
  EXPECT_EQ(d[1], 0x00FFFFFFu);
  // 32-bit onto a palette image: refused.
  target(13, 3, 1);
  image_copy(0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(take_error(), 5u);
}

TEST_F(ImageCopyTest, BlendedSpansMatchTheBlendTablesForEveryAlpha) {
  set_mode(12);
  image_new(1, 1, 32, 1);  // builds the tables
  std::vector<uint32_t> src, dst;
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t v = 0; v < 256; v += 3) {
      src.push_back(a << 24 | v << 16 | (255 - v) << 8 | (v * 7 & 255));
      dst.push_back(((v * 13) & 255) << 24 | (v * 5 & 255) << 16 | v << 8 | (255 - v));
    }
  }
  std::vector<uint32_t> expected = dst;
  Image img{};
  img.pixel_bytes = 4;
  img.width = uint16_t(expected.size());
  img.height = 1;
  img.pixels = reinterpret_cast<uint8_t*>(expected.data());
  for (size_t i = 0; i < src.size(); ++i) image_pixel_put(&img, int32_t(i), 0, src[i]);
  blend_span(dst.data(), src.data(), int32_t(dst.size()));
  size_t wrong = 0;
  for (size_t i = 0; i < dst.size(); ++i) wrong += dst[i] != expected[i];
  EXPECT_EQ(wrong, 0u);
}

TEST_F(ImageCopyTest, CopiesAreClippedToTheTargetsView) {
  set_mode(13);
  source_set(image_of(13, {"12", "34"}));
  Image* out = target(13, 6, 4);
  view_set(1, 1, 4, 2, 0, 0, kViewScreen);
  image_copy(0, 0, 5, 3, 0, 0, 0, 0, kBoth);
  EXPECT_EQ(all(out), "......\n.1122.\n.3344.\n......\n");
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(ImageCopyTest, OverlappingCopiesWithinOneImageReadThePixelsAsTheyWere) {
  set_mode(13);
  const int32_t handle = image_of(13, {"12345..."});
  source_set(handle);
  dest_set(handle);
  Image* img = dest_image.get();
  image_copy(2, 0, 0, 0, 0, 0, 4, 0, kCopyDestGiven | kCopySourceGiven);
  EXPECT_EQ(all(img), "1212345.\n");
  image_copy(0, 0, 0, 0, 2, 0, 7, 0, kCopyDestGiven | kCopySourceGiven);
  EXPECT_EQ(all(img), "12345.5.\n");
  // Mirrored onto itself.
  image_copy(7, 0, 0, 0, 0, 0, 0, 0, kBoth);
  EXPECT_EQ(all(img), ".5.54321\n");
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(ImageCopyTest, SmoothCopiesInterpolateOn32BitTargetsOnly) {
  set_mode(12);
  const int32_t src = image_new(2, 1, 32, 1);
  auto* s = reinterpret_cast<uint32_t*>(image_at(-src)->pixels);
  s[0] = 0xFF000000;
  s[1] = 0xFFFFFFFF;
  source_set(src);
  Image* out = target(32, 8, 1);
  image_copy(0, 0, 7, 0, 0, 0, 0, 0, kBoth | kCopySmooth);
  auto* d = reinterpret_cast<uint32_t*>(out->pixels);
  EXPECT_EQ(d[0], 0xFF000000u);
  EXPECT_EQ(d[7], 0xFFFFFFFFu);
  for (int x = 1; x < 8; ++x) EXPECT_GE(d[x] & 0xFF, d[x - 1] & 0xFF) << x;
  EXPECT_GT(d[4] & 0xFF, 0u);
  EXPECT_LT(d[3] & 0xFF, 255u);
  // A palette target takes the nearest pixel.
  source_set(image_of(13, {"12"}));
  Image* pal = target(13, 4, 1);
  image_copy(0, 0, 3, 0, 0, 0, 0, 0, kBoth | kCopySmooth);
  EXPECT_EQ(all(pal), "1122\n");
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(ImageCopyTest, RectanglesAtTheEdgesOfWhatCoordinatesCanSay) {
  set_mode(13);
  source_set(image_of(13, {"12", "34"}));
  Image* out = target(13, 4, 4);
  struct Case {
    float x1, y1, x2, y2;
    int32_t flags;
    uint32_t error;
    const char* expected;
  };
  const float big = 2147483648.0f;
  const Case cases[] = {
      {1, 1, 1, 1, kBoth, 0, "....\n.1..\n....\n....\n"},             // one pixel
      {10, 10, 20, 20, kBoth, 0, "....\n....\n....\n....\n"},         // wholly outside
      {-100, -100, -50, -50, kBoth, 0, "....\n....\n....\n....\n"},   // wholly outside
      {-2, -2, 0, 0, kCopyDestGiven, 0, "....\n....\n....\n....\n"},  // unscaled, outside
      {-1, -1, 0, 0, kCopyDestGiven, 0, "4...\n....\n....\n....\n"},  // unscaled, one pixel in
      {-big, 0, 3, 3, kBoth, 5, "....\n....\n....\n....\n"},          // -2^31
      {0, 0, big, 3, kBoth, 5, "....\n....\n....\n....\n"},           // 2^31
      {0, 0, NAN, 3, kBoth, 5, "....\n....\n....\n....\n"},
      {-2147483520.0f, 0, 2147483520.0f, 3, kBoth, 0, nullptr},  // huge, inside limits
  };
  for (const Case& c : cases) {
    clear_pixels(out);
    image_copy(c.x1, c.y1, c.x2, c.y2, 0, 0, 0, 0, c.flags);
    EXPECT_EQ(take_error(), c.error) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    if (c.expected) {
      EXPECT_EQ(all(out), c.expected) << c.x1 << "," << c.y1;
    }
  }
  // The huge rectangle stretches texel columns across billions of pixels: the four visible
  // columns lie in the middle of it, so they show the left or right texel of each row.
  for (int32_t y = 0; y < 4; ++y) {
    const uint32_t left = y < 2 ? 1 : 3;
    for (int32_t x = 0; x < 4; ++x) {
      const uint32_t v = px(out, x, y);
      EXPECT_TRUE(v == left || v == left + 1) << x << "," << y;
    }
  }
  // The source rectangle must lie on the source.
  for (float bad : {-1.0f, 2.0f, big}) {
    image_copy(0, 0, 0, 0, 0, 0, bad, 1, kCopySourceGiven);
    EXPECT_EQ(take_error(), 5u) << bad;
  }
  // Text images on either side are refused.
  set_mode(0);
  image_copy(0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(take_error(), 5u);
}

}  // namespace
