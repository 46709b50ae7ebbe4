// Straight lines of pixels, clipped to the view without walking the parts outside it.
#pragma once
#include <cstdint>

#include "graphics/canvas.h"

// A line style: a 16-bit mask read from its top bit, one bit per pixel along the line; the
// position in the mask goes on from one line to the next of the same statement.
struct LineStyle {
  bool on = false;
  uint16_t mask = 0xFFFF;
  uint32_t at = 0;  // pixels of the statement so far
};

// Draws from (x0, y0) to (x1, y1), both ends included. Pixel i of the line (0 at the first
// end) lies i steps along the longer axis and round(i * shorter / longer) steps along the
// other, halves rounded away from the first end. Coordinates lie within kPixelLimit.
void raster_line(const Canvas& c, int64_t x0, int64_t y0, int64_t x1, int64_t y1, LineStyle* style);

// The pixels of that line that lie inside the rectangle, without drawing: calls
// visit(x, y, i) for each in order, i being the pixel's step along the whole line.
template <typename Visit>
void line_walk(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t cx1, int64_t cy1,
               int64_t cx2, int64_t cy2, Visit visit);

// ---- implementation ----

// The first and last step of a line whose pixels all fall inside; false when none does.
struct LineSpan {
  int64_t first, last;   // steps along the line
  int64_t major, minor;  // lengths along the longer and shorter axis
  int64_t sx, sy;        // directions
  bool x_major;
};
bool line_clip(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t cx1, int64_t cy1,
               int64_t cx2, int64_t cy2, LineSpan* span);

template <typename Visit>
void line_walk(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t cx1, int64_t cy1,
               int64_t cx2, int64_t cy2, Visit visit) {
  LineSpan s;
  if (!line_clip(x0, y0, x1, y1, cx1, cy1, cx2, cy2, &s)) return;
  const int64_t two_major = 2 * s.major;
  // minor offset k(i) = floor((2 i minor + major) / (2 major)), kept as quotient and remainder.
  const __int128 num = __int128(2) * s.first * s.minor + s.major;
  int64_t k = s.major ? int64_t(num / two_major) : 0;
  int64_t r = s.major ? int64_t(num % two_major) : 0;
  for (int64_t i = s.first; i <= s.last; ++i) {
    if (s.x_major) {
      visit(x0 + i * s.sx, y0 + k * s.sy, i);
    } else {
      visit(x0 + k * s.sx, y0 + i * s.sy, i);
    }
    r += 2 * s.minor;
    if (r >= two_major) {
      r -= two_major;
      ++k;
    }
  }
}
