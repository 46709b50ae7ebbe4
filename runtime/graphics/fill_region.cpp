// The span map and seed stack of the flood fill. Both live for the run and grow only when a
// larger view is filled; the map holds one bit per pixel of the view.
#include "graphics/fill_region.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "screen/image.h"

namespace {

// A pixel of a span not yet painted, with what the row above or below already told about
// the span's ends: -1 where an end is still to be found.
struct Seed {
  int32_t x, y;
  int32_t left, right;
  int32_t right_from;  // where to look for the right end when it is not known
};

std::vector<uint64_t> done_map;
std::vector<Seed> seeds;

}  // namespace

bool FillScan::start(const Canvas& c, int64_t x, int64_t y, uint32_t border) {
  c_ = &c;
  border_ = border;
  if (!canvas_inside(c, x, y) || is_border(int32_t(x), int32_t(y))) return false;
  const int64_t cols = int64_t(c.cx2) - c.cx1 + 1, rows = int64_t(c.cy2) - c.cy1 + 1;
  words_per_row_ = (cols + 63) / 64;
  const size_t words = size_t(words_per_row_ * rows);
  if (done_map.size() < words) done_map.resize(words);
  std::memset(done_map.data(), 0, words * sizeof(uint64_t));
  seeds.clear();
  push(int32_t(x), int32_t(y), -1, -1, int32_t(x));
  return true;
}

bool FillScan::pop(int32_t* x, int32_t* y) {
  if (seeds.empty()) return false;
  const Seed& s = seeds.back();
  *x = s.x;
  *y = s.y;
  left_ = s.left;
  right_ = s.right;
  right_from_ = s.right_from;
  seeds.pop_back();
  return true;
}

void FillScan::push(int32_t x, int32_t y, int32_t left, int32_t right, int32_t right_from) {
  seeds.push_back({x, y, left, right, right_from});
}

bool FillScan::is_border(int32_t x, int32_t y) const {
  return image_pixel_get(c_->img, x, y) == border_;
}

int32_t FillScan::next_border(int32_t x, int32_t limit, int32_t y) const {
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

int32_t FillScan::prev_border(int32_t x, int32_t limit, int32_t y) const {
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

int32_t FillScan::next_non_border(int32_t x, int32_t limit, int32_t y) const {
  const Image* img = c_->img;
  if (!c_->wide) {
    const uint8_t* row = img->pixels + size_t(y) * img->width;
    // Sixty-four pixels at a time while they all hold the border, then eight.
    using Bytes16 = uint8_t __attribute__((vector_size(16)));
    Bytes16 all16;
    for (int k = 0; k < 16; ++k) all16[k] = uint8_t(border_);
    while (x + 63 <= limit) {
      Bytes16 v[4];
      std::memcpy(v, row + x, 64);
      const Bytes16 differ = (v[0] ^ all16) | (v[1] ^ all16) | (v[2] ^ all16) | (v[3] ^ all16);
      uint64_t halves[2];
      std::memcpy(halves, &differ, 16);
      if (halves[0] | halves[1]) break;
      x += 64;
    }
    const uint64_t all = 0x0101010101010101ull * (border_ & 0xFF);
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

bool FillScan::done(int32_t x, int32_t y) const {
  const int64_t bit = x - c_->cx1;
  return (done_map[size_t((y - c_->cy1) * words_per_row_ + bit / 64)] >> (bit % 64)) & 1;
}

int32_t FillScan::next_not_done(int32_t x, int32_t limit, int32_t y) const {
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

void FillScan::mark(int32_t x1, int32_t x2, int32_t y) {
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

bool FillScan::take_span(int32_t x, int32_t y, int32_t* x1, int32_t* x2) {
  if (done(x, y)) return false;
  // Seeds lie on non-border pixels, and a span is marked whole: an unmarked seed means an
  // unmarked span.
  *x1 = left_ >= 0 ? left_ : prev_border(x, c_->cx1, y) + 1;
  *x2 = right_ >= 0 ? right_ : next_border(right_from_, c_->cx2, y) - 1;
  mark(*x1, *x2, y);
  return true;
}

void FillScan::seed_row(int32_t x1, int32_t x2, int32_t y) {
  int32_t x = x1;
  while (x <= x2) {
    x = next_not_done(x, x2, y);
    if (x > x2) return;
    if (is_border(x, y)) {
      x = next_non_border(x, x2, y);
      continue;
    }
    // The run goes on to the next border. Its left end is known unless it starts at the
    // first column looked at (the pixel before that is a border, as runs are whole); its right
    // end is known when the border lies in the columns looked at.
    const int32_t end = next_border(x, x2, y);
    push(x, y, x > x1 ? x : -1, end <= x2 ? end - 1 : -1, end);
    x = end + 1;
  }
}

bool FillScan::take_same_span(int32_t x1, int32_t x2, int32_t y) {
  if (done(x1, y) || (x1 > c_->cx1 && !is_border(x1 - 1, y)) ||
      (x2 < c_->cx2 && !is_border(x2 + 1, y)) || next_border(x1, x2, y) <= x2) {
    return false;
  }
  mark(x1, x2, y);
  return true;
}

bool FillScan::whole_rows(int32_t x1, int32_t x2) const {
  return !c_->wide && x1 == 0 && x2 == c_->img->width - 1;
}

int32_t FillScan::take_whole_rows(int32_t y, int32_t step, int32_t rows) {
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
