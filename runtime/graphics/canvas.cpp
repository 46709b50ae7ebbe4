// Opening an image for drawing, coordinate mapping and clipped pixel writes.
#include "graphics/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "errors/errors.h"
#include "screen/image.h"

// Refuses null, text and pixel-less images with error 5. Otherwise it copies the image's clip
// rectangle cut to the image bounds, so a clip_x2 of 700 on a 640-wide image becomes 639. An empty
// rectangle (cx1 > cx2) makes canvas_inside false for every pixel.
bool canvas_open(Canvas* c, Image* img) {
  if (img == nullptr || img->is_text || img->pixels == nullptr) {
    raise_error(kIllegalCall);
    return false;
  }
  c->img = img;
  // The view rectangle is kept inside the image; a record read from elsewhere might not be.
  c->cx1 = std::max<int32_t>(img->clip_x1, 0);
  c->cy1 = std::max<int32_t>(img->clip_y1, 0);
  c->cx2 = std::min<int32_t>(img->clip_x2, img->width - 1);
  c->cy2 = std::min<int32_t>(img->clip_y2, img->height - 1);
  c->wide = img->pixel_bytes == 4;
  // Blending applies only to 4-byte pixels, and only when blend_off is clear. Palette pixels are
  // always stored directly.
  c->blend = c->wide && !img->blend_off;
  return true;
}

uint32_t canvas_colour(const Image* img, uint32_t colour) {
  // 4-byte images keep the whole 0xAARRGGBB value; palette images keep only the masked bits, so a
  // mask of 0x0F turns 0x1A into 0x0A.
  return img->pixel_bytes == 4 ? colour : colour & img->colour_mask;
}

void canvas_set_colour(Canvas* c, uint32_t colour) {
  c->colour = canvas_colour(c->img, colour);
}

double view_x_of(const Image* img, float x) {
  // Only coord_mode 2 applies the world scale and shift; every other mode passes coordinates
  // through unchanged.
  return img->coord_mode == 2 ? double(x) * img->scale_x + img->shift_x : double(x);
}
double view_y_of(const Image* img, float y) {
  return img->coord_mode == 2 ? double(y) * img->scale_y + img->shift_y : double(y);
}
float program_x_of(const Image* img, double vx) {
  return img->coord_mode == 2 ? float((vx - img->shift_x) / img->scale_x) : float(vx);
}
float program_y_of(const Image* img, double vy) {
  return img->coord_mode == 2 ? float((vy - img->shift_y) / img->scale_y) : float(vy);
}

bool view_pixel(double v, int64_t* p) {
  // The negated test also refuses NaN, since every comparison with NaN is false. llround rounds
  // halves away from zero, so -3.5 becomes -4.
  if (!(std::fabs(v) <= kPixelLimit)) {
    raise_error(kIllegalCall);
    return false;
  }
  *p = std::llround(v);
  return true;
}

bool pixel_of(const Image* img, float x, float y, int64_t* px, int64_t* py) {
  if (!view_pixel(view_x_of(img, x), px) || !view_pixel(view_y_of(img, y), py)) return false;
  *px += img->view_origin_x;
  *py += img->view_origin_y;
  return true;
}

void canvas_put(const Canvas& c, int64_t x, int64_t y) {
  Image* img = c.img;
  // Row-major index counted in pixels, not bytes; nothing here checks bounds.
  const size_t o = size_t(x) + size_t(y) * img->width;
  if (!c.wide) {
    img->pixels[o] = uint8_t(c.colour);
  } else if (!c.blend) {
    reinterpret_cast<uint32_t*>(img->pixels)[o] = c.colour;
  } else {
    image_pixel_put(img, int32_t(x), int32_t(y), c.colour);
  }
}

void canvas_span(const Canvas& c, int64_t x1, int64_t x2, int64_t y) {
  if (y < c.cy1 || y > c.cy2) return;
  x1 = std::max<int64_t>(x1, c.cx1);
  x2 = std::min<int64_t>(x2, c.cx2);
  if (x1 > x2) return;
  Image* img = c.img;
  const size_t o = size_t(x1) + size_t(y) * img->width;
  const size_t n = size_t(x2 - x1 + 1);
  if (!c.wide) {
    std::memset(img->pixels + o, int(c.colour), n);
  } else if (!c.blend || c.colour >> 24 == 255) {
    auto* words = reinterpret_cast<uint32_t*>(img->pixels) + o;
    std::fill(words, words + n, c.colour);
  } else if (c.colour >> 24 != 0) {
    for (int64_t x = x1; x <= x2; ++x) image_pixel_put(img, int32_t(x), int32_t(y), c.colour);
  }
}

void canvas_box(const Canvas& c, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max<int64_t>(x1, c.cx1);
  x2 = std::min<int64_t>(x2, c.cx2);
  y1 = std::max<int64_t>(y1, c.cy1);
  y2 = std::min<int64_t>(y2, c.cy2);
  if (x1 > x2 || y1 > y2) return;
  Image* img = c.img;
  // Full-width rows on a 1-byte image are contiguous. Rows 10..19 of a 320-wide image are one
  // memset of 3200 bytes from offset 3200.
  if (!c.wide && x1 == 0 && x2 == img->width - 1) {
    // Whole rows lie back to back: one block.
    std::memset(img->pixels + size_t(y1) * img->width, int(c.colour),
                size_t(y2 - y1 + 1) * img->width);
    return;
  }
  for (int64_t y = y1; y <= y2; ++y) canvas_span(c, x1, x2, y);
}

uint32_t image_pixel_get(const Image* img, int64_t x, int64_t y) {
  const size_t o = size_t(x) + size_t(y) * img->width;
  if (img->pixel_bytes == 4) return reinterpret_cast<const uint32_t*>(img->pixels)[o];
  return img->pixels[o];
}
