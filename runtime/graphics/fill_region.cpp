// The span map and seed stack of the flood fill. Both live for the run and grow only when a
// larger view is filled; the map holds one bit per pixel of the view.
#include "graphics/fill_region.h"

#include <algorithm>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "screen/image.h"

namespace {

// Columns x1..x2 of row y to look at: row y - dy holds pixels of the region over all of them.
struct Seed {
  int32_t x1, x2, y, dy;
};

std::vector<uint64_t> done_map;
std::vector<Seed> seeds;

class FillScan {
 public:
  FillScan(const Canvas& c, uint32_t border, FillPaint paint, void* context)
      : c_(&c), border_(border), paint_(paint), context_(context) {}
  void run(int32_t x, int32_t y);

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
  void push(int32_t x1, int32_t x2, int32_t y, int32_t dy) {
    if (y < c_->cy1 || y > c_->cy2) return;
    if (seed_count_ == seeds.size()) grow_seeds();
    seeds[seed_count_++] = {x1, x2, y, dy};
  }
  void grow_seeds();
  void scan(const Seed& s);
  // True when x1..x2 is a whole row of a byte image: such rows lie back to back, and the next
  // rows of a rectangle can be looked at as one block.
  bool whole_rows(int32_t x1, int32_t x2) const;
  // Takes, marking them done, up to rows rows after y going by step (1 or -1) that hold no
  // border and are not done; gives how many it took.
  int32_t take_whole_rows(int32_t y, int32_t step, int32_t rows);

  const Canvas* c_;
  uint32_t border_;
  FillPaint paint_;
  void* context_;
  int64_t words_per_row_ = 0;
  size_t seed_count_ = 0;  // the stack's top; the vector only grows
};

void FillScan::grow_seeds() {
  seeds.resize(std::max<size_t>(256, seeds.size() * 2));
}

inline bool FillScan::is_border(int32_t x, int32_t y) const {
  const Image* img = c_->img;
  const size_t o = size_t(y) * img->width + size_t(x);
  return (c_->wide ? reinterpret_cast<const uint32_t*>(img->pixels)[o] : img->pixels[o]) == border_;
}

inline int32_t FillScan::next_border(int32_t x, int32_t limit, int32_t y) const {
  const Image* img = c_->img;
  if (!c_->wide) {
    const uint8_t* row = img->pixels + size_t(y) * img->width;
    const void* hit = std::memchr(row + x, int(border_), size_t(limit - x + 1));
    return hit ? int32_t(static_cast<const uint8_t*>(hit) - row) : limit + 1;
  }
  const uint32_t* row = reinterpret_cast<const uint32_t*>(img->pixels) + size_t(y) * img->width;
  while (x <= limit && row[x] != border_) ++x;
  return x;
}

inline int32_t FillScan::prev_border(int32_t x, int32_t limit, int32_t y) const {
  const Image* img = c_->img;
  if (!c_->wide) {
    const uint8_t* row = img->pixels + size_t(y) * img->width;
    const void* hit = memrchr(row + limit, int(border_), size_t(x - limit + 1));
    return hit ? int32_t(static_cast<const uint8_t*>(hit) - row) : limit - 1;
  }
  const uint32_t* row = reinterpret_cast<const uint32_t*>(img->pixels) + size_t(y) * img->width;
  while (x >= limit && row[x] != border_) --x;
  return x;
}

inline int32_t FillScan::next_non_border(int32_t x, int32_t limit, int32_t y) const {
  const Image* img = c_->img;
  if (!c_->wide) {
    const uint8_t* row = img->pixels + size_t(y) * img->width;
    const uint64_t all = 0x0101010101010101ull * (border_ & 0xFF);
#ifdef __SSE2__
    // Sixty-four pixels at a time while they all hold the border (a border row is read whole),
    // then eight.
    const __m128i all16 = _mm_set1_epi8(char(border_));
    while (x + 63 <= limit) {
      const __m128i* v = reinterpret_cast<const __m128i*>(row + x);
      const __m128i same =
          _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(v), all16),
                                      _mm_cmpeq_epi8(_mm_loadu_si128(v + 1), all16)),
                        _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(v + 2), all16),
                                      _mm_cmpeq_epi8(_mm_loadu_si128(v + 3), all16)));
      if (_mm_movemask_epi8(same) != 0xFFFF) break;
      x += 64;
    }
#endif
    while (x + 7 <= limit) {
      uint64_t word;
      std::memcpy(&word, row + x, 8);
      if (word != all) break;
      x += 8;
    }
    while (x <= limit && row[x] == border_) ++x;
    return x;
  }
  const uint32_t* row = reinterpret_cast<const uint32_t*>(img->pixels) + size_t(y) * img->width;
  while (x <= limit && row[x] == border_) ++x;
  return x;
}

inline bool FillScan::done(int32_t x, int32_t y) const {
  const int64_t bit = x - c_->cx1;
  return (done_map[size_t((y - c_->cy1) * words_per_row_ + bit / 64)] >> (bit % 64)) & 1;
}

inline int32_t FillScan::next_not_done(int32_t x, int32_t limit, int32_t y) const {
  const uint64_t* row = done_map.data() + size_t((y - c_->cy1) * words_per_row_);
  const uint64_t first = uint64_t(x - c_->cx1), end = uint64_t(limit - c_->cx1);
  uint64_t word = first >> 6;
  const uint64_t last_word = end >> 6;
  uint64_t free_bits = ~row[word] >> (first & 63);
  if (free_bits) return int32_t(std::min(first + __builtin_ctzll(free_bits), end + 1)) + c_->cx1;
  while (++word <= last_word) {
    free_bits = ~row[word];
    if (free_bits) {
      return int32_t(std::min((word << 6) + __builtin_ctzll(free_bits), end + 1)) + c_->cx1;
    }
  }
  return limit + 1;
}

inline void FillScan::mark(int32_t x1, int32_t x2, int32_t y) {
  uint64_t* row = done_map.data() + size_t((y - c_->cy1) * words_per_row_);
  const uint64_t a = uint64_t(x1 - c_->cx1), b = uint64_t(x2 - c_->cx1);
  const uint64_t wa = a >> 6, wb = b >> 6;
  const uint64_t head = ~uint64_t(0) << (a & 63);
  const uint64_t tail = ~uint64_t(0) >> (63 - (b & 63));
  if (wa == wb) {
    row[wa] |= head & tail;
    return;
  }
  row[wa] |= head;
  for (uint64_t w = wa + 1; w < wb; ++w) row[w] = ~uint64_t(0);
  row[wb] |= tail;
}

inline bool FillScan::whole_rows(int32_t x1, int32_t x2) const {
  return !c_->wide && x1 == 0 && x2 == c_->img->width - 1;
}

inline int32_t FillScan::take_whole_rows(int32_t y, int32_t step, int32_t rows) {
  // Rows not done first, so that rows beyond the first done one are never read.
  const int32_t limit = step > 0 ? c_->cy2 : c_->cy1;
  rows = std::min(rows, (limit - y) * step);
  int32_t free_rows = 0;
  while (free_rows < rows && !done(c_->cx1, y + (free_rows + 1) * step)) ++free_rows;
  if (free_rows == 0) return 0;
  // The rows from the lowest address, and the first border in the order taken.
  const size_t width = size_t(c_->img->width);
  const int32_t low = step > 0 ? y + 1 : y - free_rows;
  const uint8_t* first = c_->img->pixels + size_t(low) * width;
  const size_t bytes = size_t(free_rows) * width;
  const void* hit =
      step > 0 ? std::memchr(first, int(border_), bytes) : memrchr(first, int(border_), bytes);
  int32_t clear = free_rows;
  if (hit) {
    const int32_t hit_row = low + int32_t((static_cast<const uint8_t*>(hit) - first) / width);
    clear = (hit_row - y) * step - 1;
  }
  // The rows' words lie back to back in the map too; bits past the view's right edge are
  // never asked about, so whole words can be set.
  const int32_t from = step > 0 ? y + 1 : y - clear;
  std::memset(done_map.data() + size_t((from - c_->cy1) * words_per_row_), 0xFF,
              size_t(clear * words_per_row_) * sizeof(uint64_t));
  return clear;
}

void FillScan::run(int32_t x, int32_t y) {
  const Canvas& c = *c_;
  const int64_t cols = int64_t(c.cx2) - c.cx1 + 1, rows = int64_t(c.cy2) - c.cy1 + 1;
  words_per_row_ = (cols + 63) / 64;
  const size_t words = size_t(words_per_row_ * rows);
  if (done_map.size() < words) done_map.resize(words);
  std::memset(done_map.data(), 0, words * sizeof(uint64_t));
  const int32_t x1 = prev_border(x, c.cx1, y) + 1, x2 = next_border(x, c.cx2, y) - 1;
  mark(x1, x2, y);
  paint_(context_, x1, x2, y, y);
  push(x1, x2, y - 1, -1);
  push(x1, x2, y + 1, 1);
  while (seed_count_ > 0) {
    const Seed s = seeds[--seed_count_];
    scan(s);
  }
}

// Each span found in the row is painted and seeds the row beyond it; where it reaches past
// the columns looked at, the row it came from is looked at there too.
inline void FillScan::scan(const Seed& s) {
  const int32_t y = s.y;
  int32_t x = s.x1;
  while (x <= s.x2) {
    x = next_not_done(x, s.x2, y);
    if (x > s.x2) return;
    if (is_border(x, y)) {
      // Border runs are marked as done as well: the seed from the other side of this row then
      // skips them in the map instead of reading them again.
      const int32_t end = next_non_border(x, s.x2, y);
      mark(x, end - 1, y);
      x = end;
      continue;
    }
    // The pixel before one found past the first column is a border: a span not done is
    // whole, so a done neighbour would have made it done.
    const int32_t x1 = x == s.x1 && x > c_->cx1 ? prev_border(x, c_->cx1, y) + 1 : x;
    const int32_t x2 = next_border(x, c_->cx2, y) - 1;
    mark(x1, x2, y);
    paint_(context_, x1, x2, y, y);
    int32_t last = y;
    if (whole_rows(x1, x2)) {
      // Blocks of rows, each painted while it is still in the cache from being read; they grow
      // from one row, as a lone row (a tooth of a comb) is common.
      constexpr int32_t kMostRows = 32;
      int32_t rows = 1, taken;
      while ((taken = take_whole_rows(last, s.dy, rows)) > 0) {
        if (s.dy > 0) {
          paint_(context_, x1, x2, last + 1, last + taken);
        } else {
          paint_(context_, x1, x2, last - taken, last - 1);
        }
        last += s.dy * taken;
        if (taken < rows) break;
        rows = std::min(rows * 2, kMostRows);
      }
    }
    push(x1, x2, last + s.dy, s.dy);
    // The row it came from is seeded only where the map leaves something to look at there
    // (a border row read from its other side is marked whole already).
    const int32_t back = y - s.dy;
    if (x1 < s.x1 && next_not_done(x1, s.x1 - 1, back) < s.x1) push(x1, s.x1 - 1, back, -s.dy);
    if (x2 > s.x2) {
      const int32_t from = next_not_done(s.x2 + 1, x2, back);
      if (from <= x2) push(from, x2, back, -s.dy);
    }
    x = x2 + 1;
  }
}

}  // namespace

void fill_region_boxes(const Canvas& c, int64_t x, int64_t y, uint32_t border, FillPaint paint,
                       void* context) {
  if (!canvas_inside(c, x, y) || image_pixel_get(c.img, x, y) == border) return;
  FillScan(c, border, paint, context).run(int32_t(x), int32_t(y));
}
