// Textured triangles: an affine map from a triangle of source_image onto one of dest_image.
// Points are pixel corners (a triangle from (0, 0) to (w, h) covers w x h pixels); a pixel is
// drawn when its centre lies inside, and takes the texel under the mapped centre. All of it is
// exact integer arithmetic, so triangles that share an edge meet without gaps or doubles.
#include <algorithm>
#include <cstring>

#include "errors/errors.h"
#include "graphics/image_copy.h"
#include "graphics/pixel_transfer.h"
#include "screen/image.h"

namespace {

using i128 = __int128;

i128 floor_div(i128 a, i128 b) {  // b > 0
  i128 q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}
i128 ceil_div(i128 a, i128 b) {  // b > 0
  return -floor_div(-a, b);
}

// E(p) = a * px + b * py + c in doubled coordinates (pixel centres at odd numbers); inside is
// E > 0, and E = 0 counts as inside unless the edge is left out.
struct Edge {
  i128 a, b, c;
  bool closed;
};

// A value u = N / area along a row, stepped exactly: floor((N - 1) / area), the lower texel on
// an exact half, as the copies pick.
struct Stepper {
  i128 q, r, dq, dr, area;
  void start(i128 n, i128 step, i128 area_) {
    area = area_;
    q = floor_div(n - 1, area);
    r = (n - 1) - q * area;
    dq = floor_div(step, area);
    dr = step - dq * area;
  }
  void next() {
    q += dq;
    r += dr;
    if (r >= area) {
      r -= area;
      ++q;
    }
  }
};

}  // namespace

void triangle_map(const float s[6], const float d[6], int32_t flags) {
  if (error_is_pending()) return;
  Image* dst = dest_image.get();
  Image* src = source_image.get();
  Transfer t;
  if (!transfer_open(&t, dst, src, (flags & kTriangleSmooth) != 0)) return;
  int64_t sx[3], sy[3], dx[3], dy[3];
  for (int i = 0; i < 3; ++i) {
    if (!pixel_of(src, s[2 * i], s[2 * i + 1], &sx[i], &sy[i])) return;
    if (!pixel_of(dst, d[2 * i], d[2 * i + 1], &dx[i], &dy[i])) return;
    // Texture points are corners of the source's pixels, its far edges included.
    if (sx[i] < 0 || sx[i] > src->width || sy[i] < 0 || sy[i] > src->height) {
      return raise_error(kIllegalCall);
    }
  }

  Edge e[3];
  i128 area = 0;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;  // the edge opposite vertex i
    const i128 ex = i128(dx[k] - dx[j]) * 2, ey = i128(dy[k] - dy[j]) * 2;
    e[i].a = -ey;
    e[i].b = ex;
    e[i].c = ey * (i128(dx[j]) * 2) - ex * (i128(dy[j]) * 2);
  }
  area = e[0].a * (i128(dx[0]) * 2) + e[0].b * (i128(dy[0]) * 2) + e[0].c;
  if (area == 0) return;  // collinear or a single point: no pixel's centre lies inside
  const bool seamless = (flags & kTriangleSeamless) != 0;
  for (Edge& edge : e) {
    if (area < 0) edge = {-edge.a, -edge.b, -edge.c, false};
    edge.closed = !seamless || edge.a > 0 || (edge.a == 0 && edge.b > 0);
  }
  if (area < 0) area = -area;

  const Canvas& c = t.canvas;
  const int64_t top = std::max<int64_t>(std::min({dy[0], dy[1], dy[2]}), c.cy1);
  const int64_t bottom = std::min<int64_t>(std::max({dy[0], dy[1], dy[2]}) - 1, c.cy2);
  if (top > bottom) return;

  int64_t u_base = 0, v_base = 0;
  if (src == dst) {
    // Read the texels under the source triangle from a snapshot: the target may cover them.
    const int64_t u1 = std::min<int64_t>(std::min({sx[0], sx[1], sx[2]}), src->width - 1);
    const int64_t v1 = std::min<int64_t>(std::min({sy[0], sy[1], sy[2]}), src->height - 1);
    const int64_t u2 = std::clamp<int64_t>(std::max({sx[0], sx[1], sx[2]}) - 1, u1, src->width - 1);
    const int64_t v2 =
        std::clamp<int64_t>(std::max({sy[0], sy[1], sy[2]}) - 1, v1, src->height - 1);
    transfer_snapshot(&t, int32_t(u1), int32_t(v1), int32_t(u2), int32_t(v2));
    u_base = u1;
    v_base = v1;
  }
  const TexelSource& tex = t.src;
  uint32_t* row = scratch_words(size_t(c.cx2 - c.cx1 + 1));
  i128 du = 0, dv = 0;  // change of N per pixel to the right
  for (int i = 0; i < 3; ++i) {
    du += 2 * e[i].a * sx[i];
    dv += 2 * e[i].a * sy[i];
  }

  for (int64_t y = top; y <= bottom; ++y) {
    const i128 py = 2 * i128(y) + 1;
    i128 left = c.cx1, right = c.cx2;
    for (const Edge& edge : e) {
      // a * (2x + 1) + k >= 0 (or > 0 when the edge is left out).
      const i128 k = edge.b * py + edge.c + edge.a;
      const i128 need = edge.closed ? -k : 1 - k;  // 2a * x >= need
      if (edge.a > 0) {
        left = std::max(left, ceil_div(need, 2 * edge.a));
      } else if (edge.a < 0) {
        right = std::min(right, floor_div(-need, -2 * edge.a));
      } else if (need > 0) {
        right = left - 1;
      }
    }
    if (left > right) continue;
    const int64_t x1 = int64_t(left);
    const int32_t n = int32_t(right - left + 1);
    const i128 px = 2 * i128(x1) + 1;
    i128 nu = 0, nv = 0;
    for (int i = 0; i < 3; ++i) {
      const i128 ei = e[i].a * px + e[i].b * py + e[i].c;
      nu += ei * sx[i];
      nv += ei * sy[i];
    }
    if (t.smooth) {
      const double a = double(area);
      for (int32_t k = 0; k < n; ++k) {
        const double u = double(nu + du * k) / a - 0.5 - double(u_base);
        const double v = double(nv + dv * k) / a - 0.5 - double(v_base);
        row[k] = texel_smooth(tex, u, v);
      }
      transfer_write_argb(t, x1, y, row, n);
      continue;
    }
    Stepper su, sv;
    su.start(nu, du, area);
    sv.start(nv, dv, area);
    const int64_t umax = tex.width - 1, vmax = tex.height - 1;
    for (int32_t k = 0; k < n; ++k, su.next(), sv.next()) {
      const int64_t u =
          std::clamp<int64_t>(int64_t(std::clamp<i128>(su.q, -1, 1 << 30)) - u_base, 0, umax);
      const int64_t v =
          std::clamp<int64_t>(int64_t(std::clamp<i128>(sv.q, -1, 1 << 30)) - v_base, 0, vmax);
      row[k] = texel_at(tex, int32_t(u), int32_t(v));
    }
    transfer_write_raw(t, x1, y, row, n);
  }
}
