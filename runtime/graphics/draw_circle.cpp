// Circles, ellipses and arcs. The outline is found column by column where it is flatter than
// 45 degrees and row by row where it is steeper, so only the columns and rows inside the view
// are visited: a radius of a billion pixels costs no more than the view's size.
#include <algorithm>
#include <cmath>

#include "errors/errors.h"
#include "graphics/canvas.h"
#include "graphics/draw.h"
#include "graphics/line_raster.h"
#include "screen/image.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The angles the legacy statement takes, with a little room for 2 pi written in single
// precision.
constexpr double kAngleLimit = 6.2831855;

struct Arc {
  bool whole = true;
  double start = 0, end = kTwoPi;  // 0 .. 2 pi, counter-clockwise from start to end
  double rx = 0, ry = 0;
};

// Angle of the pixel offset (dx right, dy down) on the ellipse, 0 .. 2 pi.
double angle_of(const Arc& a, int64_t dx, int64_t dy) {
  const double u = a.rx > 0 ? double(dx) / a.rx : 0.0;
  const double v = a.ry > 0 ? double(-dy) / a.ry : 0.0;
  double t = std::atan2(v, u);
  if (t < 0) t += kTwoPi;
  return t;
}

bool in_arc(const Arc& a, int64_t dx, int64_t dy) {
  if (a.whole) return true;
  const double t = angle_of(a, dx, dy);
  if (a.start <= a.end) return t >= a.start && t <= a.end;
  return t >= a.start || t <= a.end;
}

void plot_arc(const Canvas& c, const Arc& a, int64_t cx, int64_t cy, int64_t dx, int64_t dy) {
  const int64_t x = cx + dx, y = cy + dy;
  if (canvas_inside(c, x, y) && in_arc(a, dx, dy)) canvas_put(c, x, y);
}

// The four mirror images of a quadrant pixel (dx, dy >= 0), each pixel once.
void plot4(const Canvas& c, const Arc& a, int64_t cx, int64_t cy, int64_t dx, int64_t dy) {
  plot_arc(c, a, cx, cy, dx, dy);
  if (dx != 0) plot_arc(c, a, cx, cy, -dx, dy);
  if (dy != 0) plot_arc(c, a, cx, cy, dx, -dy);
  if (dx != 0 && dy != 0) plot_arc(c, a, cx, cy, -dx, -dy);
}

// Visits each offset t in [0, limit] for which centre + t or centre - t lies in [lo, hi].
template <typename F>
void offsets_inside(int64_t centre, int64_t lo, int64_t hi, int64_t limit, F f) {
  const int64_t a1 = std::max<int64_t>(lo - centre, 0), b1 = std::min(hi - centre, limit);
  const int64_t a2 = std::max<int64_t>(centre - hi, 0), b2 = std::min(centre - lo, limit);
  for (int64_t t = a1; t <= b1; ++t) f(t);
  for (int64_t t = a2; t <= b2; ++t) {
    if (t < a1 || t > b1) f(t);
  }
}

void ellipse(const Canvas& c, const Arc& a, int64_t cx, int64_t cy) {
  const double rx = a.rx, ry = a.ry;
  // Where the slope is 45 degrees: columns up to xb step along x, the rest along y.
  const double xb_real = rx > 0 ? rx * rx / std::sqrt(rx * rx + ry * ry) : 0.0;
  const int64_t xb = int64_t(std::floor(xb_real));
  auto y_at = [&](int64_t x) {
    const double u = rx > 0 ? double(x) / rx : 0.0;
    return std::llround(ry * std::sqrt(std::max(0.0, 1.0 - u * u)));
  };
  auto x_at = [&](int64_t y) {
    const double v = ry > 0 ? double(y) / ry : 0.0;
    return std::llround(rx * std::sqrt(std::max(0.0, 1.0 - v * v)));
  };
  offsets_inside(cx, c.cx1, c.cx2, xb, [&](int64_t x) { plot4(c, a, cx, cy, x, y_at(x)); });
  const int64_t rows = y_at(xb) - 1;  // rows 0 .. rows belong to the steep part
  offsets_inside(cy, c.cy1, c.cy2, rows, [&](int64_t y) {
    const int64_t x = x_at(y);
    if (x > xb) plot4(c, a, cx, cy, x, y);
  });
}

}  // namespace

void draw_circle(float x, float y, float radius, uint32_t colour, float start, float end,
                 float aspect, int32_t flags) {
  if (error_is_pending()) return;
  Canvas c;
  if (!canvas_open(&c, dest_image.get())) return;
  Image* img = c.img;
  if (flags & kCircleStep) {
    x += img->pen_x;
    y += img->pen_y;
  }
  const double s = (flags & kCircleStartGiven) ? double(start) : 0.0;
  const double e = (flags & kCircleEndGiven) ? double(end) : kTwoPi;
  double asp = (flags & kCircleAspectGiven) ? double(aspect)
                                            : 4.0 / 3.0 * double(img->height) / double(img->width);
  if (!(std::fabs(s) <= kAngleLimit) || !(std::fabs(e) <= kAngleLimit) || !(radius >= 0) ||
      std::isnan(asp)) {
    raise_error(kIllegalCall);
    return;
  }
  asp = std::fabs(asp);
  int64_t cx, cy;
  if (!pixel_of(img, x, y, &cx, &cy)) return;
  double r = double(radius);
  if (img->coord_mode == 2) r *= std::fabs(double(img->scale_x));
  if (!(r <= kPixelLimit)) {
    raise_error(kIllegalCall);
    return;
  }
  Arc a;
  if (asp <= 1) {
    a.rx = r;
    a.ry = r * asp;
  } else {
    a.rx = r / asp;
    a.ry = r;
  }
  canvas_set_colour(&c, (flags & kCircleColourGiven) ? colour : img->fg);
  const bool partial = (flags & (kCircleStartGiven | kCircleEndGiven)) != 0;
  if (partial) {
    a.whole = false;
    a.start = std::min(std::fabs(s), kTwoPi);
    a.end = std::min(std::fabs(e), kTwoPi);
    if (a.start == 0 && a.end == kTwoPi) a.whole = true;
  }
  ellipse(c, a, cx, cy);
  // Radii to the negative angles, from the centre to the outline.
  for (double t : {s, e}) {
    if (!partial || t >= 0) continue;
    const double at = std::fabs(t);
    const int64_t ex = cx + std::llround(a.rx * std::cos(at));
    const int64_t ey = cy - std::llround(a.ry * std::sin(at));
    raster_line(c, cx, cy, ex, ey, nullptr);
  }
  img->pen_x = x;
  img->pen_y = y;
  img->last_draw_colour = c.colour;
}
