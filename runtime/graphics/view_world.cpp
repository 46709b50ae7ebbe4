// Views and world coordinates. Changing either puts the graphics cursor in the middle of the
// view, as clearing the screen does.
#include "graphics/view_world.h"

#include <algorithm>
#include <cmath>

#include "errors/errors.h"
#include "graphics/canvas.h"
#include "screen/image.h"

namespace {

bool fail() {
  raise_error(kIllegalCall);
  return false;
}

bool graphics_dest(Image** img) {
  *img = dest_image.get();
  if ((*img)->is_text) return fail();
  return true;
}

bool view_whole(const Image* img) {
  return img->clip_x1 == 0 && img->clip_y1 == 0 && img->clip_x2 == img->width - 1 &&
         img->clip_y2 == img->height - 1 && img->view_origin_x == 0 && img->view_origin_y == 0;
}

// The world rectangle a view without world coordinates covers, in view coordinates.
void world_of_view(Image* img) {
  img->world_x1 = float(img->clip_x1 - img->view_origin_x);
  img->world_y1 = float(img->clip_y1 - img->view_origin_y);
  img->world_x2 = float(img->clip_x2 - img->view_origin_x);
  img->world_y2 = float(img->clip_y2 - img->view_origin_y);
}

// Scale and shift that put the world rectangle on the view: x1 at the view's left column,
// x2 at its right; y1 at the bottom (top with screen orientation), y2 at the other side.
bool world_apply(Image* img, float x1, float y1, float x2, float y2, bool screen) {
  const double w = double(img->clip_x2) - img->clip_x1;
  const double h = double(img->clip_y2) - img->clip_y1;
  const double base_x = double(img->clip_x1) - img->view_origin_x;
  const double base_y = double(img->clip_y1) - img->view_origin_y;
  const double sx = w / (double(x2) - x1);
  double sy = h / (double(y2) - y1);
  double shift_y;
  if (screen) {
    shift_y = base_y - y1 * sy;
  } else {
    sy = -sy;
    shift_y = base_y - y2 * sy;
  }
  const double shift_x = base_x - x1 * sx;
  const float fsx = float(sx), fsy = float(sy), fhx = float(shift_x), fhy = float(shift_y);
  // A view one pixel wide has no extent to scale to; any scale would put the world on it.
  if (!std::isfinite(fsx) || !std::isfinite(fsy) || !std::isfinite(fhx) || !std::isfinite(fhy) ||
      (w > 0 && fsx == 0) || (h > 0 && fsy == 0)) {
    return fail();
  }
  img->scale_x = w > 0 ? fsx : 1.0f;
  img->scale_y = h > 0 ? fsy : (screen ? 1.0f : -1.0f);
  img->shift_x = w > 0 ? fhx : float(base_x - x1);
  img->shift_y = h > 0 ? fhy : float(screen ? base_y - y1 : base_y + y2);
  img->world_x1 = x1;
  img->world_y1 = y1;
  img->world_x2 = x2;
  img->world_y2 = y2;
  img->coord_mode = 2;
  return true;
}

// World coordinates are remembered by their orientation: a negative y scale grows upward.
bool world_screen(const Image* img) {
  return img->scale_y > 0;
}

// A world at the edge of the float range can have a scale so coarse that the view's middle
// falls outside it; such a world cannot be used.
bool pen_to_view_middle(Image* img) {
  const double vx = (double(img->clip_x1) + img->clip_x2 + 1) / 2 - img->view_origin_x;
  const double vy = (double(img->clip_y1) + img->clip_y2 + 1) / 2 - img->view_origin_y;
  const float px = program_x_of(img, vx), py = program_y_of(img, vy);
  if (!std::isfinite(px) || !std::isfinite(py)) return fail();
  img->pen_x = px;
  img->pen_y = py;
  return true;
}

// After the view changed: world coordinates move onto the new view, or follow it.
bool view_changed(Image* img) {
  if (img->coord_mode == 2) {
    if (!world_apply(img, img->world_x1, img->world_y1, img->world_x2, img->world_y2,
                     world_screen(img))) {
      return false;
    }
  } else {
    img->coord_mode = view_whole(img) ? 0 : 1;
    img->scale_x = img->scale_y = 1.0f;
    img->shift_x = img->shift_y = 0.0f;
    world_of_view(img);
  }
  return pen_to_view_middle(img);
}

bool corner(double v, int32_t limit, int64_t* p) {
  if (!view_pixel(v, p)) return false;
  if (*p < 0 || *p > limit) return fail();
  return true;
}

}  // namespace

void view_set(float x1, float y1, float x2, float y2, uint32_t fill, uint32_t border,
              int32_t flags) {
  if (error_is_pending()) return;
  Image* img;
  if (!graphics_dest(&img)) return;
  int64_t ax, ay, bx, by;
  if (!corner(x1, img->width - 1, &ax) || !corner(y1, img->height - 1, &ay) ||
      !corner(x2, img->width - 1, &bx) || !corner(y2, img->height - 1, &by)) {
    return;
  }
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  const Image saved = *img;
  img->clip_x1 = int32_t(ax);
  img->clip_y1 = int32_t(ay);
  img->clip_x2 = int32_t(bx);
  img->clip_y2 = int32_t(by);
  img->view_origin_x = (flags & kViewScreen) ? 0 : int32_t(ax);
  img->view_origin_y = (flags & kViewScreen) ? 0 : int32_t(ay);
  if (img->coord_mode == 0) img->coord_mode = 1;
  if (!view_changed(img)) {
    *img = saved;
    return;
  }
  if (flags & kViewFillGiven) {
    Canvas c;
    canvas_open(&c, img);
    canvas_set_colour(&c, fill);
    c.blend = false;
    canvas_box(c, ax, ay, bx, by);
  }
  if (flags & kViewBorderGiven) {
    // One pixel outside the view, on the sides where the image has room.
    Canvas c;
    canvas_open(&c, img);
    c.cx1 = c.cy1 = 0;
    c.cx2 = img->width - 1;
    c.cy2 = img->height - 1;
    canvas_set_colour(&c, border);
    canvas_span(c, ax - 1, bx + 1, ay - 1);
    canvas_span(c, ax - 1, bx + 1, by + 1);
    for (int64_t y = ay; y <= by; ++y) {
      canvas_plot(c, ax - 1, y);
      canvas_plot(c, bx + 1, y);
    }
  }
}

void view_reset() {
  if (error_is_pending()) return;
  Image* img;
  if (!graphics_dest(&img)) return;
  const Image saved = *img;
  img->clip_x1 = img->clip_y1 = 0;
  img->clip_x2 = img->width - 1;
  img->clip_y2 = img->height - 1;
  img->view_origin_x = img->view_origin_y = 0;
  if (!view_changed(img)) *img = saved;
}

void world_set(float x1, float y1, float x2, float y2, int32_t flags) {
  if (error_is_pending()) return;
  Image* img;
  if (!graphics_dest(&img)) return;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
      x1 == x2 || y1 == y2) {
    fail();
    return;
  }
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const Image saved = *img;
  if (!world_apply(img, x1, y1, x2, y2, flags & kWorldScreen) || !pen_to_view_middle(img)) {
    *img = saved;
  }
}

void world_reset() {
  if (error_is_pending()) return;
  Image* img;
  if (!graphics_dest(&img)) return;
  img->coord_mode = 0;
  view_changed(img);
}

float world_map(float value, int32_t n) {
  if (error_is_pending()) return 0;
  Image* img;
  if (!graphics_dest(&img)) return 0;
  if (n < 0 || n > 3 || !std::isfinite(value)) {
    fail();
    return 0;
  }
  double v;
  switch (n) {
    case 0:
      v = std::round(view_x_of(img, value));
      break;
    case 1:
      v = std::round(view_y_of(img, value));
      break;
    case 2:
      v = program_x_of(img, value);
      break;
    default:
      v = program_y_of(img, value);
      break;
  }
  if (!std::isfinite(float(v))) {
    fail();
    return 0;
  }
  return float(v);
}
