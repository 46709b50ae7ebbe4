// Single pixels, reading a pixel back, and the graphics cursor.
#include <cmath>

#include "errors/errors.h"
#include "graphics/canvas.h"
#include "graphics/draw.h"
#include "screen/image.h"

namespace {

// The colour is already chosen by the caller; both the set and reset entry points share this body.
void point(float x, float y, uint32_t colour, int32_t flags) {
  if (error_is_pending()) return;
  Canvas c;
  if (!canvas_open(&c, dest_image.get())) return;
  Image* img = c.img;
  if (flags & kPointStep) {
    x += img->pen_x;
    y += img->pen_y;
  }
  int64_t px, py;
  // Coordinates pixel_of rejects leave the pen and last colour unchanged.
  if (!pixel_of(img, x, y, &px, &py)) return;
  canvas_set_colour(&c, colour);
  canvas_plot(c, px, py);
  img->pen_x = x;
  img->pen_y = y;
  img->last_draw_colour = c.colour;
}

}  // namespace

void draw_point(float x, float y, uint32_t colour, int32_t flags) {
  const Image* img = dest_image.get();
  point(x, y, (flags & kPointColourGiven) ? colour : img->fg, flags);
}

void draw_point_reset(float x, float y, uint32_t colour, int32_t flags) {
  const Image* img = dest_image.get();
  // The reset form defaults to the background colour where the set form uses the foreground.
  point(x, y, (flags & kPointColourGiven) ? colour : img->bg, flags);
}

// Reads from source_image, not dest_image. Returns 0 when an error is pending or pixel_of fails,
// and -1 for a pixel outside the canvas.
int64_t point_get(float x, float y) {
  if (error_is_pending()) return 0;
  Canvas c;
  if (!canvas_open(&c, source_image.get())) return 0;
  int64_t px, py;
  if (!pixel_of(c.img, x, y, &px, &py)) return 0;
  if (!canvas_inside(c, px, py)) return -1;
  return image_pixel_get(c.img, px, py);
}

// For n 0 and 1, gives the pen in view coordinates, rounded; for n 2 and 3, gives the pen as
// stored. Text images and any other n raise kIllegalCall.
float pen_get(int32_t n) {
  if (error_is_pending()) return 0;
  const Image* img = dest_image.get();
  if (img->is_text || n < 0 || n > 3) {
    raise_error(kIllegalCall);
    return 0;
  }
  switch (n) {
    case 0:
      return float(std::round(view_x_of(img, img->pen_x)));
    case 1:
      return float(std::round(view_y_of(img, img->pen_y)));
    case 2:
      return img->pen_x;
    default:
      return img->pen_y;
  }
}
