// Clipping a line to the view by solving for the steps whose pixels lie inside, so that a line
// of two billion pixels with a few on the page costs a few steps, and draws the same pixels as
// the whole line would.
#include "graphics/line_raster.h"

#include <algorithm>

#include "screen/image.h"

namespace {

using i128 = __int128;

i128 floor_div(i128 a, i128 b) {  // b > 0
  i128 q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}
i128 ceil_div(i128 a, i128 b) {  // b > 0
  return -floor_div(-a, b);
}

// Steps i in [0, n] with p0 + i * s inside [lo, hi], s = +-1.
bool axis_range(int64_t p0, int64_t s, int64_t n, int64_t lo, int64_t hi, int64_t* first,
                int64_t* last) {
  int64_t a, b;
  if (s > 0) {
    a = lo - p0;
    b = hi - p0;
  } else {
    a = p0 - hi;
    b = p0 - lo;
  }
  *first = std::max<int64_t>(a, 0);
  *last = std::min<int64_t>(b, n);
  return *first <= *last;
}

}  // namespace

bool line_clip(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t cx1, int64_t cy1,
               int64_t cx2, int64_t cy2, LineSpan* s) {
  const int64_t dx = x1 - x0, dy = y1 - y0;
  s->sx = dx < 0 ? -1 : 1;
  s->sy = dy < 0 ? -1 : 1;
  const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  s->x_major = ax >= ay;
  s->major = s->x_major ? ax : ay;
  s->minor = s->x_major ? ay : ax;
  const int64_t p0 = s->x_major ? x0 : y0, q0 = s->x_major ? y0 : x0;
  const int64_t ps = s->x_major ? s->sx : s->sy, qs = s->x_major ? s->sy : s->sx;
  const int64_t plo = s->x_major ? cx1 : cy1, phi = s->x_major ? cx2 : cy2;
  const int64_t qlo = s->x_major ? cy1 : cx1, qhi = s->x_major ? cy2 : cx2;
  int64_t first, last;
  if (!axis_range(p0, ps, s->major, plo, phi, &first, &last)) return false;
  // Minor offsets k inside the view, then the steps whose k falls in that range.
  int64_t klo, khi;
  if (!axis_range(q0, qs, s->minor, qlo, qhi, &klo, &khi)) return false;
  if (s->minor > 0) {
    const i128 two_major = i128(2) * s->major, two_minor = i128(2) * s->minor;
    // k(i) >= klo  <=>  2 i minor + major >= 2 major klo
    const i128 i_lo = ceil_div(two_major * klo - s->major, two_minor);
    // k(i) <= khi  <=>  2 i minor + major < 2 major (khi + 1)
    const i128 i_hi = ceil_div(two_major * (i128(khi) + 1) - s->major, two_minor) - 1;
    if (i_lo > first) first = int64_t(std::min<i128>(i_lo, i128(INT64_MAX)));
    if (i_hi < last) last = int64_t(std::max<i128>(i_hi, i128(-1)));
  }
  s->first = first;
  s->last = last;
  return first <= last;
}

void raster_line(const Canvas& c, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                 LineStyle* style) {
  const int64_t length = std::max(x1 > x0 ? x1 - x0 : x0 - x1, y1 > y0 ? y1 - y0 : y0 - y1) + 1;
  if (style && style->on) {
    const uint32_t base = style->at;
    const uint16_t mask = style->mask;
    line_walk(x0, y0, x1, y1, c.cx1, c.cy1, c.cx2, c.cy2, [&](int64_t x, int64_t y, int64_t i) {
      if (mask & (0x8000u >> ((base + uint64_t(i)) & 15))) canvas_put(c, x, y);
    });
    style->at = uint32_t(base + uint64_t(length));
    return;
  }
  if (style) style->at = uint32_t(style->at + uint64_t(length));
  if (y0 == y1) {
    canvas_span(c, std::min(x0, x1), std::max(x0, x1), y0);
    return;
  }
  if (!c.wide) {
    // The common case without a call per pixel.
    Image* img = c.img;
    uint8_t* pixels = img->pixels;
    const size_t width = img->width;
    const uint8_t colour = uint8_t(c.colour);
    line_walk(x0, y0, x1, y1, c.cx1, c.cy1, c.cx2, c.cy2, [&](int64_t x, int64_t y, int64_t) {
      pixels[size_t(x) + size_t(y) * width] = colour;
    });
    return;
  }
  line_walk(x0, y0, x1, y1, c.cx1, c.cy1, c.cx2, c.cy2,
            [&](int64_t x, int64_t y, int64_t) { canvas_put(c, x, y); });
}
