// The span map and seed stack of the flood fill. Both live for the run and grow only when a
// larger view is filled; the map holds one bit per pixel of the view.
#include "graphics/fill_region.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "screen/image.h"

namespace {

struct Seed {
  int32_t x, y;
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
  push(int32_t(x), int32_t(y));
  return true;
}

bool FillScan::pop(int32_t* x, int32_t* y) {
  if (seeds.empty()) return false;
  *x = seeds.back().x;
  *y = seeds.back().y;
  seeds.pop_back();
  return true;
}

void FillScan::push(int32_t x, int32_t y) {
  seeds.push_back({x, y});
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
    // Eight pixels at a time while they all hold the border.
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
  int64_t bit = x - c_->cx1;
  const int64_t end = int64_t(limit) - c_->cx1;
  while (bit <= end) {
    const uint64_t free_bits = ~row[bit / 64] >> (bit % 64);
    if (free_bits) {
      bit += __builtin_ctzll(free_bits);
      break;
    }
    bit = (bit / 64 + 1) * 64;
  }
  return int32_t(std::min(bit, end + 1) + c_->cx1);
}

void FillScan::mark(int32_t x1, int32_t x2, int32_t y) {
  uint64_t* row = done_map.data() + size_t((y - c_->cy1) * words_per_row_);
  int64_t a = x1 - c_->cx1;
  const int64_t b = x2 - c_->cx1;
  while (a <= b) {
    const int64_t word = a / 64, from = a % 64;
    const int64_t to = std::min<int64_t>(63, b - word * 64);
    const uint64_t bits =
        (to == 63 ? ~uint64_t(0) : ((uint64_t(1) << (to + 1)) - 1)) & (~uint64_t(0) << from);
    row[word] |= bits;
    a = word * 64 + to + 1;
  }
}

bool FillScan::take_span(int32_t x, int32_t y, int32_t* x1, int32_t* x2) {
  if (done(x, y)) return false;
  // Seeds lie on non-border pixels, and a span is marked whole: an unmarked seed means an
  // unmarked span.
  *x1 = prev_border(x, c_->cx1, y) + 1;
  *x2 = next_border(x, c_->cx2, y) - 1;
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
    push(x, y);
    // The rest of this run belongs to the same span.
    x = next_border(x, x2, y) + 1;
  }
}
