// Pixel arrays. The header holds two little-endian 16-bit words: the width times the bits of a
// pixel in one plane, and the height. Rows follow top first; each row holds its planes one
// after the other (plane 0 first: bit 0 of the colour), each padded to a whole byte, pixels
// from the top bit down. 256-colour images keep a byte a pixel, 32-bit images four
// (0xAARRGGBB, little-endian).
#include "graphics/pixels.h"

#include <algorithm>
#include <cstring>

#include "errors/errors.h"
#include "graphics/canvas.h"
#include "screen/image.h"

namespace {

bool fail() {
  raise_error(kIllegalCall);
  return false;
}

// Bytes of one row in one plane: 10 pixels at 1 bit take 2 bytes, at 4 bits 5 bytes.
int64_t plane_row_bytes(PixelLayout l, int64_t width) {
  return (width * l.bits + 7) / 8;
}

// Encodes one row of pixels (colour at column i given by get(i)) into out.
template <typename Get>
void encode_row(PixelLayout l, int64_t width, uint8_t* out, Get get) {
  const int64_t per_plane = plane_row_bytes(l, width);
  // Cleared first because the planar and packed cases only OR bits in.
  std::memset(out, 0, size_t(per_plane * l.planes));
  for (int64_t i = 0; i < width; ++i) {
    const uint32_t colour = get(i);
    if (l.bits == 32) {
      for (int k = 0; k < 4; ++k) out[i * 4 + k] = uint8_t(colour >> (8 * k));
    } else if (l.bits == 8) {
      out[i] = uint8_t(colour);
    } else if (l.planes > 1) {
      for (int32_t p = 0; p < l.planes; ++p) {
        if ((colour >> p) & 1) out[p * per_plane + i / 8] |= uint8_t(0x80 >> (i % 8));
      }
    } else {
      const int64_t bit = i * l.bits;
      const uint32_t value = colour & ((1u << l.bits) - 1);
      // Packed pixels go from the top bit down: with 2 bits, pixel 5 starts at bit 10, so it lands
      // in byte 1 shifted left by 8 - 2 - 2 = 4.
      out[bit / 8] |= uint8_t(value << (8 - l.bits - bit % 8));
    }
  }
}

// The exact inverse of encode_row for one pixel.
uint32_t decode_pixel(PixelLayout l, int64_t width, const uint8_t* row, int64_t i) {
  const int64_t per_plane = plane_row_bytes(l, width);
  if (l.bits == 32) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= uint32_t(row[i * 4 + k]) << (8 * k);
    return v;
  }
  if (l.bits == 8) return row[i];
  if (l.planes > 1) {
    uint32_t v = 0;
    for (int32_t p = 0; p < l.planes; ++p) {
      v |= uint32_t((row[p * per_plane + i / 8] >> (7 - i % 8)) & 1) << p;
    }
    return v;
  }
  const int64_t bit = i * l.bits;
  return (row[bit / 8] >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
}

}  // namespace

// Modes 7-10 and 12 store pixel_bits planes of one bit each, e.g. 4-bit mode 12 gives {1, 4};
// every other mode keeps one packed plane.
PixelLayout pixel_layout(uint16_t mode, uint8_t pixel_bits) {
  switch (mode) {
    case 7:
    case 8:
    case 9:
    case 10:
    case 12:
      return {1, pixel_bits};
    default:
      return {pixel_bits, 1};
  }
}

int64_t pixels_array_bytes(PixelLayout l, int64_t width, int64_t height) {
  // A 4-plane array 10 pixels wide and 2 high needs 4 + 2 * 4 * 2 = 20 bytes.
  return 4 + height * l.planes * plane_row_bytes(l, width);
}

void pixels_get(float x1, float y1, float x2, float y2, uint8_t* array, int64_t bytes,
                int32_t flags) {
  if (error_is_pending()) return;
  Canvas c;
  if (!canvas_open(&c, source_image.get())) return;
  const Image* img = c.img;
  if (flags & kGetFirstStep) {
    x1 += img->pen_x;
    y1 += img->pen_y;
  }
  if (flags & kGetSecondStep) {
    x2 += x1;
    y2 += y1;
  }
  int64_t ax, ay, bx, by;
  if (!pixel_of(img, x1, y1, &ax, &ay) || !pixel_of(img, x2, y2, &bx, &by)) return;
  // Corners may be given in any order; after the swaps (ax, ay) is the top left.
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  if (!canvas_inside(c, ax, ay) || !canvas_inside(c, bx, by)) {
    fail();
    return;
  }
  const PixelLayout l = pixel_layout(img->mode, img->pixel_bits);
  const int64_t width = bx - ax + 1, height = by - ay + 1;
  const int64_t header_width = width * l.bits;
  // Each header word holds 16 bits, so width times bits and height must stay within 0xFFFF.
  if (header_width > 0xFFFF || height > 0xFFFF || array == nullptr || bytes < 0 ||
      pixels_array_bytes(l, width, height) > bytes) {
    fail();
    return;
  }
  array[0] = uint8_t(header_width);
  array[1] = uint8_t(header_width >> 8);
  array[2] = uint8_t(height);
  array[3] = uint8_t(height >> 8);
  const int64_t row_bytes = plane_row_bytes(l, width) * l.planes;
  for (int64_t r = 0; r < height; ++r) {
    encode_row(l, width, array + 4 + r * row_bytes,
               [&](int64_t i) { return image_pixel_get(img, ax + i, ay + r); });
  }
}

void pixels_put(float x, float y, const uint8_t* array, int64_t bytes, int32_t action,
                int32_t flags) {
  if (error_is_pending()) return;
  Canvas c;
  if (!canvas_open(&c, dest_image.get())) return;
  Image* img = c.img;
  // Without a given action the array is XORed onto the image.
  if (!(flags & kPutActionGiven)) action = kPutXor;
  if (action < kPutPset || action > kPutXor || array == nullptr || bytes < 4) {
    fail();
    return;
  }
  if (flags & kPutStep) {
    x += img->pen_x;
    y += img->pen_y;
  }
  int64_t ax, ay;
  if (!pixel_of(img, x, y, &ax, &ay)) return;
  const PixelLayout l = pixel_layout(img->mode, img->pixel_bits);
  // Width is the header word divided by bits: 40 means 40 pixels in a planar mode but 5 in an
  // 8-bit mode.
  const int64_t width = (int64_t(array[0]) | int64_t(array[1]) << 8) / l.bits;
  const int64_t height = int64_t(array[2]) | int64_t(array[3]) << 8;
  if (width < 1 || height < 1 || pixels_array_bytes(l, width, height) > bytes ||
      !canvas_inside(c, ax, ay) || !canvas_inside(c, ax + width - 1, ay + height - 1)) {
    fail();
    return;
  }
  const int64_t row_bytes = plane_row_bytes(l, width) * l.planes;
  const uint32_t mask = img->pixel_bytes == 4 ? 0xFFFFFFFFu : img->colour_mask;
  // On 32-bit images PRESET inverts only RGB and keeps alpha; on palette images it inverts within
  // the colour mask.
  const uint32_t invert = img->pixel_bytes == 4 ? 0x00FFFFFFu : img->colour_mask;
  for (int64_t r = 0; r < height; ++r) {
    const uint8_t* row = array + 4 + r * row_bytes;
    for (int64_t i = 0; i < width; ++i) {
      const uint32_t v = decode_pixel(l, width, row, i) & mask;
      const uint32_t old = image_pixel_get(img, ax + i, ay + r);
      uint32_t out = v;
      switch (action) {
        case kPutPreset:
          out = v ^ invert;
          break;
        case kPutAnd:
          out = old & v;
          break;
        case kPutOr:
          out = old | v;
          break;
        case kPutXor:
          out = old ^ v;
          break;
        default:
          break;
      }
      // Arrays replace pixels as they are: no blending.
      const size_t o = size_t(ax + i) + size_t(ay + r) * img->width;
      if (img->pixel_bytes == 4) {
        reinterpret_cast<uint32_t*>(img->pixels)[o] = out;
      } else {
        img->pixels[o] = uint8_t(out & mask);
      }
    }
  }
}
