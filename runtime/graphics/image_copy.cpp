// Scaled, mirrored copies of a rectangle of source_image into a rectangle of dest_image.
#include "graphics/image_copy.h"

#include <algorithm>
#include <cstring>

#include "errors/errors.h"
#include "graphics/pixel_transfer.h"
#include "screen/image.h"

namespace {

// One axis of a copy: the source run [s1, s1 + sn) and the target run [d1, d1 + dn), the
// source read backwards when mirrored.
struct Axis {
  int64_t s1 = 0, sn = 1, d1 = 0, dn = 1;
  bool mirror = false;
  int64_t base = 0;  // where source texel s1 sits in the texel source

  // Source texel of target pixel d (inside the run): the one under the pixel's centre, an exact
  // half going to the lower texel.
  int64_t nearest(int64_t d) const {
    // Mirrored, the pixel counts from the other end, so ties still take the lower texel.
    const int64_t i = mirror ? d1 + dn - 1 - d : d - d1;
    return base + ((2 * i + 1) * sn - 1) / (2 * dn);
  }
  // Texel coordinate of the pixel's centre for interpolation, kept inside the source run.
  double centre(int64_t d) const {
    const int64_t i = mirror ? d1 + dn - 1 - d : d - d1;
    const double u = (double(i) + 0.5) * double(sn) / double(dn) - 0.5;
    return double(base) + std::clamp(u, 0.0, double(sn - 1));
  }
};

// Orders two corners into a run; true when they were reversed.
bool order(int64_t a, int64_t b, int64_t* lo, int64_t* n) {
  *lo = std::min(a, b);
  *n = std::max(a, b) - *lo + 1;
  return b < a;
}

void copy_nearest(const Transfer& t, const Axis& ax, const Axis& ay, int64_t x1, int64_t x2,
                  int64_t y1, int64_t y2) {
  const int32_t n = int32_t(x2 - x1 + 1);
  int32_t* xs = scratch_map(size_t(n));
  for (int32_t k = 0; k < n; ++k) xs[k] = int32_t(ax.nearest(x1 + k));
  const TexelSource& s = t.src;
  Image* img = t.canvas.img;
  const size_t pixel_bytes = img->pixel_bytes;
  // Without a key colour or blending a target row depends only on its source row: repeated
  // source rows are copied from the row above.
  const bool rows_repeat = (s.wide || s.key < 0) && !(s.wide && t.canvas.blend);
  // An unscaled, unmirrored row is read in place.
  const bool straight = ax.sn == ax.dn && !ax.mirror;
  int64_t previous = -1;
  uint32_t* texels = scratch_words(size_t(n));
  for (int64_t y = y1; y <= y2; ++y) {
    const int64_t sy = ay.nearest(y);
    uint8_t* target = img->pixels + (size_t(y) * img->width + size_t(x1)) * pixel_bytes;
    if (rows_repeat && sy == previous) {
      std::memcpy(target, target - size_t(img->width) * pixel_bytes, size_t(n) * pixel_bytes);
      continue;
    }
    previous = sy;
    if (s.wide) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(s.pixels) + size_t(sy) * s.width;
      if (straight) {
        transfer_write_raw(t, x1, y, row + xs[0], n);
        continue;
      }
      for (int32_t k = 0; k < n; ++k) texels[k] = row[xs[k]];
      transfer_write_raw(t, x1, y, texels, n);
      continue;
    }
    const uint8_t* row = s.pixels + size_t(sy) * s.width;
    if (t.canvas.wide && s.key < 0) {
      auto* out = reinterpret_cast<uint32_t*>(target);
      for (int32_t k = 0; k < n; ++k) out[k] = s.lut[row[xs[k]]];
    } else if (!t.canvas.wide && s.key < 0) {
      const uint8_t mask = uint8_t(img->colour_mask);
      for (int32_t k = 0; k < n; ++k) target[k] = row[xs[k]] & mask;
    } else {
      for (int32_t k = 0; k < n; ++k) texels[k] = row[xs[k]];
      transfer_write_raw(t, x1, y, texels, n);
    }
  }
}

void copy_smooth(const Transfer& t, const Axis& ax, const Axis& ay, int64_t x1, int64_t x2,
                 int64_t y1, int64_t y2) {
  const int32_t n = int32_t(x2 - x1 + 1);
  uint32_t* colours = scratch_words(size_t(n));
  for (int64_t y = y1; y <= y2; ++y) {
    const double v = ay.centre(y);
    for (int32_t k = 0; k < n; ++k) colours[k] = texel_smooth(t.src, ax.centre(x1 + k), v);
    transfer_write_argb(t, x1, y, colours, n);
  }
}

}  // namespace

void image_copy(float dx1, float dy1, float dx2, float dy2, float sx1, float sy1, float sx2,
                float sy2, int32_t flags) {
  if (error_is_pending()) return;
  Image* dst = dest_image.get();
  Image* src = source_image.get();
  Transfer t;
  if (!transfer_open(&t, dst, src, (flags & kCopySmooth) != 0)) return;

  Axis ax, ay;
  if (flags & kCopySourceGiven) {
    int64_t a1, b1, a2, b2;
    if (!pixel_of(src, sx1, sy1, &a1, &b1) || !pixel_of(src, sx2, sy2, &a2, &b2)) return;
    // The source rectangle must lie on the source image.
    for (int64_t v : {a1, a2}) {
      if (v < 0 || v >= src->width) return raise_error(kIllegalCall);
    }
    for (int64_t v : {b1, b2}) {
      if (v < 0 || v >= src->height) return raise_error(kIllegalCall);
    }
    ax.mirror = order(a1, a2, &ax.s1, &ax.sn);
    ay.mirror = order(b1, b2, &ay.s1, &ay.sn);
  } else {
    ax.sn = src->width;
    ay.sn = src->height;
  }

  if (flags & kCopyDestGiven) {
    int64_t x1, y1;
    if (!pixel_of(dst, dx1, dy1, &x1, &y1)) return;
    if (flags & kCopyDestSecondGiven) {
      int64_t x2, y2;
      if (!pixel_of(dst, dx2, dy2, &x2, &y2)) return;
      ax.mirror ^= order(x1, x2, &ax.d1, &ax.dn);
      ay.mirror ^= order(y1, y2, &ay.d1, &ay.dn);
    } else {
      ax.d1 = x1, ax.dn = ax.sn;
      ay.d1 = y1, ay.dn = ay.sn;
    }
  } else {
    ax.dn = dst->width;
    ay.dn = dst->height;
  }

  const Canvas& c = t.canvas;
  const int64_t x1 = std::max<int64_t>(ax.d1, c.cx1),
                x2 = std::min<int64_t>(ax.d1 + ax.dn - 1, c.cx2);
  const int64_t y1 = std::max<int64_t>(ay.d1, c.cy1),
                y2 = std::min<int64_t>(ay.d1 + ay.dn - 1, c.cy2);
  if (x1 > x2 || y1 > y2) return;

  if (src == dst) {
    // The rectangles may overlap: read from a snapshot of the source rectangle.
    transfer_snapshot(&t, int32_t(ax.s1), int32_t(ay.s1), int32_t(ax.s1 + ax.sn - 1),
                      int32_t(ay.s1 + ay.sn - 1));
  } else {
    ax.base = ax.s1;
    ay.base = ay.s1;
  }
  if (t.smooth) {
    copy_smooth(t, ax, ay, x1, x2, y1, y2);
  } else {
    copy_nearest(t, ax, ay, x1, x2, y1, y2);
  }
}
