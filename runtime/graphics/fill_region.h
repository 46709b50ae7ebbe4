// The region a flood fill covers: the pixels of the view connected to a start pixel through
// their four neighbours without crossing the border colour. Found span by span with a stack of
// seeds and a map of the spans done, kept between fills: no recursion and no memory per pixel.
#pragma once
#include <algorithm>
#include <cstdint>

#include "graphics/canvas.h"

// Calls paint(x1, x2, y1, y2) for boxes of rows y1..y2 that are each a span of the region
// from x1 to x2 (x1 <= x2, y1 <= y2, inside the view), every span once; the spans are maximal
// runs of non-border pixels. Pixels of a span may change in paint: the region is decided by
// the map, not by the colours the fill leaves.
template <typename Paint>
void fill_region(const Canvas& c, int64_t x, int64_t y, uint32_t border, Paint paint);

// ---- implementation ----

class FillScan {
 public:
  // Prepares the map for the view of the canvas; false when the start is outside the view or
  // on the border.
  bool start(const Canvas& c, int64_t x, int64_t y, uint32_t border);
  bool pop(int32_t* x, int32_t* y);
  // The maximal span around (x, y), or false when it was done already; marks it done.
  bool take_span(int32_t x, int32_t y, int32_t* x1, int32_t* x2);
  // Seeds every run of row y between x1 and x2 that is neither border nor done.
  void seed_row(int32_t x1, int32_t x2, int32_t y);
  // True, marking it done, when row y holds a run of exactly x1..x2 not yet done: the next row
  // of a rectangle, taken without seeding.
  bool take_same_span(int32_t x1, int32_t x2, int32_t y);
  // True when x1..x2 is a whole row of a byte image: such rows lie back to back, and the next
  // rows of a rectangle can be looked at as one block.
  bool whole_rows(int32_t x1, int32_t x2) const;
  // Takes, marking them done, up to rows rows after y going by step (1 or -1) that hold no
  // border and are not done, as take_same_span would one by one; gives how many it took.
  int32_t take_whole_rows(int32_t y, int32_t step, int32_t rows);

 private:
  bool is_border(int32_t x, int32_t y) const;
  int32_t next_border(int32_t x, int32_t limit,
                      int32_t y) const;  // first at or after x, or limit+1
  int32_t prev_border(int32_t x, int32_t limit,
                      int32_t y) const;  // last at or before x, or limit-1
  int32_t next_non_border(int32_t x, int32_t limit, int32_t y) const;  // or limit+1
  bool done(int32_t x, int32_t y) const;
  int32_t next_not_done(int32_t x, int32_t limit, int32_t y) const;
  void mark(int32_t x1, int32_t x2, int32_t y);
  void push(int32_t x, int32_t y, int32_t left, int32_t right, int32_t right_from);

  const Canvas* c_ = nullptr;
  uint32_t border_ = 0;
  int64_t words_per_row_ = 0;
  int32_t left_ = -1, right_ = -1;  // the popped seed's known span ends
  int32_t right_from_ = 0;
};

template <typename Paint>
void fill_region(const Canvas& c, int64_t x, int64_t y, uint32_t border, Paint paint) {
  FillScan scan;
  if (!scan.start(c, x, y, border)) return;
  int32_t sx, sy;
  while (scan.pop(&sx, &sy)) {
    int32_t x1, x2;
    if (!scan.take_span(sx, sy, &x1, &x2)) continue;
    // Taking a row reads only pixels outside the rows taken, so painting may come after.
    int32_t top = sy, bottom = sy;
    if (scan.whole_rows(x1, x2)) {
      // Blocks of rows, each painted while it is still in the cache from being read; they grow
      // from one row, as a lone row (a tooth of a comb) is common.
      paint(x1, x2, sy, sy);
      constexpr int32_t kMostRows = 32;
      int32_t rows = 1, taken;
      while ((taken = scan.take_whole_rows(top, -1, rows)) > 0) {
        paint(x1, x2, top - taken, top - 1);
        top -= taken;
        if (taken < rows) break;
        rows = std::min(rows * 2, kMostRows);
      }
      rows = 1;
      while ((taken = scan.take_whole_rows(bottom, 1, rows)) > 0) {
        paint(x1, x2, bottom + 1, bottom + taken);
        bottom += taken;
        if (taken < rows) break;
        rows = std::min(rows * 2, kMostRows);
      }
    } else {
      while (top > c.cy1 && scan.take_same_span(x1, x2, top - 1)) --top;
      while (bottom < c.cy2 && scan.take_same_span(x1, x2, bottom + 1)) ++bottom;
      paint(x1, x2, top, bottom);
    }
    if (top > c.cy1) scan.seed_row(x1, x2, top - 1);
    if (bottom < c.cy2) scan.seed_row(x1, x2, bottom + 1);
  }
}
