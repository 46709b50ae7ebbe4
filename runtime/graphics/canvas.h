// What every drawing operation shares: the image prepared for drawing (its clip rectangle and
// colour), the mapping of program coordinates to pixels, and the clipped pixel and span writes.
#pragma once
#include <cstdint>

struct Image;

constexpr int32_t kIllegalCall = 5;

// Pixel positions beyond this distance from the origin are refused (error 5): the legacy
// coordinates were integers, and every later computation stays exact in 64 bits.
constexpr double kPixelLimit = 2147483647.0;

// An image opened for drawing with one colour.
struct Canvas {
  Image* img = nullptr;
  int32_t cx1 = 0, cy1 = 0, cx2 = -1, cy2 = -1;  // the view rectangle inside the image
  uint32_t colour = 0;                           // masked on palette images
  bool wide = false;                             // 4-byte pixels
  bool blend = false;                            // 4-byte pixels written through pixel blending
};

// Opens the image for drawing: false (error 5 raised) on a text image.
bool canvas_open(Canvas* c, Image* img);
// The colour as the image stores it: an index masked with colour_mask, or 0xAARRGGBB.
uint32_t canvas_colour(const Image* img, uint32_t colour);
void canvas_set_colour(Canvas* c, uint32_t colour);

// Program coordinates (view or world) to view coordinates, unrounded.
double view_x_of(const Image* img, float x);
double view_y_of(const Image* img, float y);
// View coordinates back to program coordinates.
float program_x_of(const Image* img, double vx);
float program_y_of(const Image* img, double vy);

// Program coordinates to a pixel of the image: mapped, rounded to the nearest pixel (halves
// away from zero) and moved by the view origin. False, with error 5 raised, when a coordinate
// is not finite or the pixel lies beyond kPixelLimit.
bool pixel_of(const Image* img, float x, float y, int64_t* px, int64_t* py);
// A view coordinate rounded to a pixel, with the same checks (origin not added).
bool view_pixel(double v, int64_t* p);

inline bool canvas_inside(const Canvas& c, int64_t x, int64_t y) {
  return x >= c.cx1 && x <= c.cx2 && y >= c.cy1 && y <= c.cy2;
}

// One pixel, already known to lie inside the view.
void canvas_put(const Canvas& c, int64_t x, int64_t y);
inline void canvas_plot(const Canvas& c, int64_t x, int64_t y) {
  if (canvas_inside(c, x, y)) canvas_put(c, x, y);
}
// A horizontal run of pixels from x1 to x2 (x1 <= x2), clipped to the view.
void canvas_span(const Canvas& c, int64_t x1, int64_t x2, int64_t y);
// A filled rectangle (corners in any order), clipped to the view.
void canvas_box(const Canvas& c, int64_t x1, int64_t y1, int64_t x2, int64_t y2);

// Colour of an image pixel inside it: index or 0xAARRGGBB.
uint32_t image_pixel_get(const Image* img, int64_t x, int64_t y);
