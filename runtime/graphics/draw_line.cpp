// Lines, box outlines and filled boxes, with line styles.
#include <algorithm>

#include "errors/errors.h"
#include "graphics/canvas.h"
#include "graphics/draw.h"
#include "graphics/line_raster.h"
#include "screen/image.h"

namespace {

// A straight run of count pixels from (x, y) by (dx, dy) a step, styled, clipped.
void run(const Canvas& c, int64_t x, int64_t y, int64_t dx, int64_t dy, int64_t count,
         LineStyle* style) {
  if (count <= 0) return;
  raster_line(c, x, y, x + dx * (count - 1), y + dy * (count - 1), style);
}

// The outline from the first corner round the box, every pixel once, the style going on
// from edge to edge.
void box_outline(const Canvas& c, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                 LineStyle* style) {
  const int64_t sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  const int64_t w = (x2 - x1) * sx, h = (y2 - y1) * sy;  // both >= 0
  run(c, x1, y1, sx, 0, w + 1, style);                   // first row, towards x2
  run(c, x2, y1 + sy, 0, sy, h, style);                  // far column, towards y2
  if (h > 0) run(c, x2 - sx, y2, -sx, 0, w, style);      // last row, back towards x1
  if (w > 0) run(c, x1, y2 - sy, 0, -sy, h - 1, style);  // near column, back up
}

}  // namespace

void draw_line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t style_mask,
               int32_t flags) {
  if (error_is_pending()) return;
  Canvas c;
  if (!canvas_open(&c, dest_image.get())) return;
  Image* img = c.img;
  if (!(flags & kLineFirstGiven)) {
    x1 = img->pen_x;
    y1 = img->pen_y;
  } else if (flags & kLineFirstStep) {
    x1 += img->pen_x;
    y1 += img->pen_y;
  }
  if (flags & kLineSecondStep) {
    x2 += x1;
    y2 += y1;
  }
  int64_t px1, py1, px2, py2;
  if (!pixel_of(img, x1, y1, &px1, &py1) || !pixel_of(img, x2, y2, &px2, &py2)) return;
  canvas_set_colour(&c, (flags & kLineColourGiven) ? colour : img->fg);
  LineStyle style;
  style.on = (flags & kLineStyleGiven) && uint16_t(style_mask) != 0xFFFF;
  style.mask = uint16_t(style_mask);
  if (flags & kLineBoxFill) {
    canvas_box(c, px1, py1, px2, py2);
  } else if (flags & kLineBox) {
    box_outline(c, px1, py1, px2, py2, &style);
  } else {
    raster_line(c, px1, py1, px2, py2, &style);
  }
  img->pen_x = x2;
  img->pen_y = y2;
  img->last_draw_colour = c.colour;
}
