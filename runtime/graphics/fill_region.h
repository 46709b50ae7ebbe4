// The region a flood fill covers: the pixels of the view connected to a start pixel through
// their four neighbours without crossing the border colour. Found span by span with a stack of
// seeds and a map of the spans done, kept between fills: no recursion and no memory per pixel.
#pragma once
#include <cstdint>

#include "graphics/canvas.h"

// Calls paint(x1, x2, y1, y2) for boxes of rows y1..y2 that are each a span of the region
// from x1 to x2 (x1 <= x2, y1 <= y2, inside the view), every span once; the spans are maximal
// runs of non-border pixels. Pixels of a span may change in paint: the region is decided by
// the map, not by the colours the fill leaves.
template <typename Paint>
void fill_region(const Canvas& c, int64_t x, int64_t y, uint32_t border, Paint paint);

// The same region filled with one colour on a byte image (c.wide false), the spans written by
// the scan itself.
void fill_region_bytes(const Canvas& c, int64_t x, int64_t y, uint32_t border, uint8_t colour);

// ---- implementation ----

// The scan is compiled once, with its small steps inlined into one loop; painting is called
// through a pointer once per box.
using FillPaint = void (*)(void* context, int32_t x1, int32_t x2, int32_t y1, int32_t y2);
void fill_region_boxes(const Canvas& c, int64_t x, int64_t y, uint32_t border, FillPaint paint,
                       void* context);

template <typename Paint>
void fill_region(const Canvas& c, int64_t x, int64_t y, uint32_t border, Paint paint) {
  fill_region_boxes(
      c, x, y, border,
      [](void* context, int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
        (*static_cast<Paint*>(context))(x1, x2, y1, y2);
      },
      &paint);
}
