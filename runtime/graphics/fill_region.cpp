// The span map and seed stack of the flood fill. Both live for the run and grow only when a
// larger view is filled; the map holds one bit per pixel of the view.
#include "graphics/fill_region.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FILL_HAS_AVX2_PATH 1
#endif

#include "screen/image.h"

namespace {

// What a sweep along a row found: the first word of the map holding pixels neither done nor
// border (past the last word looked at: none), its border pixels, and those pixels.
struct Sweep {
  uint32_t word;
  uint64_t border, found;
};

// Looks along a row of byte pixels, whose word 0 starts at p, from word k to word last: in each
// word, at the pixels of the range not done yet (first_range applies to word k, last_range to
// word last). Marks the border pixels among them done, and stops at the first word with others.
// Every word read must lie whole inside the image.
using SweepBytes = Sweep (*)(const uint8_t* p, uint8_t v, uint64_t* done, uint32_t k, uint32_t last,
                             uint64_t first_range, uint64_t last_range);

// Bit i tells whether byte i of the 64 from p is v.
inline uint64_t byte_mask_plain(const uint8_t* p, uint8_t v) {
#ifdef __SSE2__
  const __m128i all = _mm_set1_epi8(char(v));
  const __m128i* q = reinterpret_cast<const __m128i*>(p);
  const uint64_t m0 = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(q), all)));
  const uint64_t m1 = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(q + 1), all)));
  const uint64_t m2 = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(q + 2), all)));
  const uint64_t m3 = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(q + 3), all)));
  return m0 | m1 << 16 | m2 << 32 | m3 << 48;
#else
  uint64_t m = 0;
  for (int i = 0; i < 64; ++i) m |= uint64_t(p[i] == v) << i;
  return m;
#endif
}

// One word of a sweep: returns when it holds pixels neither done nor border; run tells whether
// all its pixels were border and not done before.
#define FILL_SWEEP_WORD(mask_of, k, range)                    \
  do {                                                        \
    const uint64_t todo = (range) & ~done[k];                 \
    run = false;                                              \
    if (todo) {                                               \
      const uint64_t border = mask_of(p + size_t(k) * 64, v); \
      done[k] |= todo & border;                               \
      if (todo & ~border) return {k, border, todo & ~border}; \
      run = todo == ~uint64_t(0);                             \
    }                                                         \
  } while (0)

// The ends' ranges are applied once, so that the words between them are looked at in a tight
// loop; after a word all of border, four at a time while they stay so (a long border row).
#define FILL_SWEEP(mask_of, block_of)                                        \
  bool run = true;                                                           \
  if (first_range != ~uint64_t(0)) {                                         \
    if (k == last) {                                                         \
      FILL_SWEEP_WORD(mask_of, k, first_range& last_range);                  \
      return {k + 1, 0, 0};                                                  \
    }                                                                        \
    FILL_SWEEP_WORD(mask_of, k, first_range);                                \
    ++k;                                                                     \
  }                                                                          \
  const uint32_t stop = last_range == ~uint64_t(0) ? last + 1 : last;        \
  for (; k < stop; ++k) {                                                    \
    if (run && k + 4 <= stop && block_of(p + size_t(k) * 64, v, done + k)) { \
      k += 3;                                                                \
      continue;                                                              \
    }                                                                        \
    FILL_SWEEP_WORD(mask_of, k, ~uint64_t(0));                               \
  }                                                                          \
  if (stop == last) FILL_SWEEP_WORD(mask_of, k, last_range);                 \
  return {                                                                   \
    last + 1, 0, 0                                                           \
  }

// Four words from p that hold only border pixels, none done: marks them done.
inline bool border_block_plain(const uint8_t* p, uint8_t v, uint64_t* done) {
  if ((done[0] | done[1] | done[2] | done[3]) != 0) return false;
#ifdef __SSE2__
  const __m128i all = _mm_set1_epi8(char(v));
  const __m128i* q = reinterpret_cast<const __m128i*>(p);
  __m128i same = _mm_cmpeq_epi8(_mm_loadu_si128(q), all);
  for (int i = 1; i < 16; ++i)
    same = _mm_and_si128(same, _mm_cmpeq_epi8(_mm_loadu_si128(q + i), all));
  if (_mm_movemask_epi8(same) != 0xFFFF) return false;
#else
  for (int i = 0; i < 256; ++i) {
    if (p[i] != v) return false;
  }
#endif
  done[0] = done[1] = done[2] = done[3] = ~uint64_t(0);
  return true;
}

Sweep sweep_bytes_plain(const uint8_t* p, uint8_t v, uint64_t* done, uint32_t k, uint32_t last,
                        uint64_t first_range, uint64_t last_range) {
  FILL_SWEEP(byte_mask_plain, border_block_plain);
}

#ifdef FILL_HAS_AVX2_PATH
// The same with half the instructions where the processor has AVX2; the choice is made once,
// at start-up.
__attribute__((target("avx2"))) inline uint64_t byte_mask_avx2(const uint8_t* p, uint8_t v) {
  const __m256i all = _mm256_set1_epi8(char(v));
  const __m256i* q = reinterpret_cast<const __m256i*>(p);
  const uint64_t lo = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(q), all)));
  const uint64_t hi =
      uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(q + 1), all)));
  return lo | hi << 32;
}

__attribute__((target("avx2"))) inline bool border_block_avx2(const uint8_t* p, uint8_t v,
                                                              uint64_t* done) {
  const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(done));
  if (!_mm256_testz_si256(words, words)) return false;
  const __m256i all = _mm256_set1_epi8(char(v));
  const __m256i* q = reinterpret_cast<const __m256i*>(p);
  const __m256i a = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(q), all),
                                     _mm256_cmpeq_epi8(_mm256_loadu_si256(q + 1), all));
  const __m256i b = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(q + 2), all),
                                     _mm256_cmpeq_epi8(_mm256_loadu_si256(q + 3), all));
  const __m256i c = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(q + 4), all),
                                     _mm256_cmpeq_epi8(_mm256_loadu_si256(q + 5), all));
  const __m256i d = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(q + 6), all),
                                     _mm256_cmpeq_epi8(_mm256_loadu_si256(q + 7), all));
  const __m256i same = _mm256_and_si256(_mm256_and_si256(a, b), _mm256_and_si256(c, d));
  if (_mm256_movemask_epi8(same) != -1) return false;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(done), _mm256_set1_epi64x(-1));
  return true;
}

__attribute__((target("avx2"))) Sweep sweep_bytes_avx2(const uint8_t* p, uint8_t v, uint64_t* done,
                                                       uint32_t k, uint32_t last,
                                                       uint64_t first_range, uint64_t last_range) {
  FILL_SWEEP(byte_mask_avx2, border_block_avx2);
}

const SweepBytes sweep_bytes =
    (__builtin_cpu_init(), __builtin_cpu_supports("avx2")) ? sweep_bytes_avx2 : sweep_bytes_plain;
#else
const SweepBytes sweep_bytes = sweep_bytes_plain;
#endif

// Columns x1..x2 of row y to look at: row y - dy holds pixels of the region over all of them,
// and its columns px1..px2 are all done in the map by the time the seed is looked at.
struct Seed {
  int32_t x1, x2, y, dy, px1, px2;
};

std::vector<uint64_t> done_map;
std::vector<Seed> seeds;

// Painting through the caller's function, once per box.
struct CallbackPaint {
  FillPaint paint;
  void* context;
  void operator()(int32_t x1, int32_t x2, int32_t y1, int32_t y2) const {
    paint(context, x1, x2, y1, y2);
  }
};

// One colour on a byte image, written in the scan itself: a comb's teeth make a box per row.
struct BytePaint {
  uint8_t* pixels;
  size_t width;
  uint8_t colour;
  void operator()(int32_t x1, int32_t x2, int32_t y1, int32_t y2) const {
    const size_t n = size_t(x2 - x1 + 1);
    uint8_t* row = pixels + size_t(y1) * width + size_t(x1);
    if (n == width) {
      std::memset(row, colour, n * size_t(y2 - y1 + 1));
    } else if (n == 1 && y1 == y2) {
      *row = colour;
    } else {
      for (int32_t y = y1; y <= y2; ++y, row += width) std::memset(row, colour, n);
    }
  }
};

template <typename Paint>
class FillScan {
 public:
  FillScan(const Canvas& c, uint32_t border, Paint paint)
      : c_(&c), border_(border), paint_(paint) {}
  void run(int32_t x, int32_t y);

 private:
  bool is_border(int32_t x, int32_t y) const;
  int32_t next_border(int32_t x, int32_t limit,
                      int32_t y) const;  // first at or after x, or limit+1
  int32_t prev_border(int32_t x, int32_t limit,
                      int32_t y) const;  // last at or before x, or limit-1
  bool done(int32_t x, int32_t y) const;
  int32_t next_not_done(int32_t x, int32_t limit, int32_t y) const;
  void mark(int32_t x1, int32_t x2, int32_t y);
  void push(int32_t x1, int32_t x2, int32_t y, int32_t dy, int32_t px1, int32_t px2) {
    if (y < c_->cy1 || y > c_->cy2) return;
    if (seed_count_ == seeds.size()) grow_seeds();
    seeds[seed_count_++] = {x1, x2, y, dy, px1, px2};
  }
  // The seed of the row after a span: looked at next, so that it stays in registers rather
  // than going through the stack (a comb's teeth make one per row).
  void follow(int32_t x1, int32_t x2, int32_t y, int32_t dy, int32_t px1, int32_t px2) {
    if (y < c_->cy1 || y > c_->cy2) return;
    if (has_next_) push(next_.x1, next_.x2, next_.y, next_.dy, next_.px1, next_.px2);
    next_ = {x1, x2, y, dy, px1, px2};
    has_next_ = true;
  }
  void grow_seeds();
  void scan(const Seed& s);
  // The border pixels of word k of row y, pixel by pixel; bits past the view's right edge are
  // set, so that no span runs past it.
  uint64_t word_border(int32_t y, uint32_t k) const;
  // A sweep as sweep_bytes makes it, for any image.
  Sweep sweep_pixels(int32_t y, uint64_t* done, uint32_t k, uint32_t last, uint64_t first_range,
                     uint64_t last_range) const;
  // Takes the spans of a sweep's word, from the seed s; gives the next word to look at.
  uint32_t take_spans(const Seed& s, const Sweep& at);
  // Paints the span x1..x2 of the row of s, not done yet, with the rows under it it can take
  // whole, and seeds the rows next to it.
  void take_span(const Seed& s, int32_t x1, int32_t x2);
  // True when x1..x2 is a whole row of a byte image: such rows lie back to back, and the next
  // rows of a rectangle can be looked at as one block.
  bool whole_rows(int32_t x1, int32_t x2) const;
  // False when row y is outside the view or a border lies among its first pixels (the next
  // tooth of a comb), so that no block of whole rows is searched.
  bool head_clear(int32_t y) const;
  // Takes, marking them done, up to rows rows after y going by step (1 or -1) that hold no
  // border and are not done; gives how many it took.
  int32_t take_whole_rows(int32_t y, int32_t step, int32_t rows);

  const Canvas* c_;
  uint32_t border_;
  Paint paint_;
  int64_t words_per_row_ = 0;
  size_t seed_count_ = 0;      // the stack's top; the vector only grows
  int32_t fast_rows_end_ = 0;  // rows above it are byte rows whose map words all lie in the image
  uint32_t last_word_ = 0;     // the map word of the view's right edge
  uint64_t past_view_ = 0;     // the bits of that word past the edge
  Seed next_{};
  bool has_next_ = false;
};

template <typename Paint>
void FillScan<Paint>::grow_seeds() {
  seeds.resize(std::max<size_t>(256, seeds.size() * 2));
}

template <typename Paint>
inline bool FillScan<Paint>::is_border(int32_t x, int32_t y) const {
  const Image* img = c_->img;
  const size_t o = size_t(y) * img->width + size_t(x);
  return (c_->wide ? reinterpret_cast<const uint32_t*>(img->pixels)[o] : img->pixels[o]) == border_;
}

template <typename Paint>
inline int32_t FillScan<Paint>::next_border(int32_t x, int32_t limit, int32_t y) const {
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

template <typename Paint>
inline int32_t FillScan<Paint>::prev_border(int32_t x, int32_t limit, int32_t y) const {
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

template <typename Paint>
inline bool FillScan<Paint>::done(int32_t x, int32_t y) const {
  const int64_t bit = x - c_->cx1;
  return (done_map[size_t((y - c_->cy1) * words_per_row_ + bit / 64)] >> (bit % 64)) & 1;
}

template <typename Paint>
inline int32_t FillScan<Paint>::next_not_done(int32_t x, int32_t limit, int32_t y) const {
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

template <typename Paint>
inline void FillScan<Paint>::mark(int32_t x1, int32_t x2, int32_t y) {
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
  // Words of a span are set in pairs rather than through a call to memset, which costs more
  // than the whole mark of a row a few hundred pixels wide.
  uint64_t w = wa + 1;
  for (; w + 1 < wb; w += 2) {
    row[w] = ~uint64_t(0);
    row[w + 1] = ~uint64_t(0);
  }
  if (w < wb) row[w] = ~uint64_t(0);
  row[wb] |= tail;
}

template <typename Paint>
inline bool FillScan<Paint>::whole_rows(int32_t x1, int32_t x2) const {
  return !c_->wide && x1 == 0 && x2 == c_->img->width - 1;
}

template <typename Paint>
inline bool FillScan<Paint>::head_clear(int32_t y) const {
  if (y < c_->cy1 || y > c_->cy2) return false;
  const size_t width = size_t(c_->img->width);
  if (width < 8) return true;
  uint64_t head;
  std::memcpy(&head, c_->img->pixels + size_t(y) * width, 8);
  const uint64_t v = head ^ (0x0101010101010101ull * (border_ & 0xFF));
  return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) == 0;
}

template <typename Paint>
inline int32_t FillScan<Paint>::take_whole_rows(int32_t y, int32_t step, int32_t rows) {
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

template <typename Paint>
void FillScan<Paint>::run(int32_t x, int32_t y) {
  const Canvas& c = *c_;
  const int64_t cols = int64_t(c.cx2) - c.cx1 + 1, rows = int64_t(c.cy2) - c.cy1 + 1;
  words_per_row_ = (cols + 63) / 64;
  const size_t words = size_t(words_per_row_ * rows);
  if (done_map.size() < words) done_map.resize(words);
  std::memset(done_map.data(), 0, words * sizeof(uint64_t));
  last_word_ = uint32_t(c.cx2 - c.cx1) >> 6;
  past_view_ = ~uint64_t(0) << (uint32_t(c.cx2 - c.cx1) % 64) << 1;
  if (!c.wide) {
    const Image* img = c.img;
    const int64_t room = int64_t(img->width) * img->height - c.cx1 - words_per_row_ * 64;
    fast_rows_end_ = room < 0 ? 0 : int32_t(std::min<int64_t>(room / img->width + 1, c.cy2 + 1));
  }
  const int32_t x1 = prev_border(x, c.cx1, y) + 1, x2 = next_border(x, c.cx2, y) - 1;
  mark(x1, x2, y);
  paint_(x1, x2, y, y);
  push(x1, x2, y - 1, -1, x1, x2);
  push(x1, x2, y + 1, 1, x1, x2);
  for (;;) {
    Seed s;
    if (has_next_) {
      s = next_;
      has_next_ = false;
    } else if (seed_count_ > 0) {
      s = seeds[--seed_count_];
    } else {
      break;
    }
    scan(s);
  }
}

template <typename Paint>
inline uint64_t FillScan<Paint>::word_border(int32_t y, uint32_t k) const {
  const int32_t x0 = c_->cx1 + int32_t(k) * 64;
  const int32_t n = std::min<int32_t>(64, c_->cx2 - x0 + 1);
  uint64_t m = n == 64 ? 0 : ~uint64_t(0) << n;
  for (int32_t i = 0; i < n; ++i) m |= uint64_t(is_border(x0 + i, y)) << i;
  return m;
}

template <typename Paint>
inline Sweep FillScan<Paint>::sweep_pixels(int32_t y, uint64_t* done, uint32_t k, uint32_t last,
                                           uint64_t first_range, uint64_t last_range) const {
  for (uint64_t range = first_range;; ++k, range = ~uint64_t(0)) {
    if (k == last) range &= last_range;
    const uint64_t todo = range & ~done[k];
    if (todo) {
      const uint64_t border = word_border(y, k);
      done[k] |= todo & border;
      if (todo & ~border) return {k, border, todo & ~border};
    }
    if (k == last) return {k + 1, 0, 0};
  }
}

// The row is looked at a word of the map at a time: the pixels neither done nor border are the
// spans to take, and the border pixels are marked done, so that a seed from the other side of
// this row skips them in the map instead of reading them again.
template <typename Paint>
inline void FillScan<Paint>::scan(const Seed& s) {
  const int32_t y = s.y;
  const Image* img = c_->img;
  uint64_t* done_row = done_map.data() + size_t((y - c_->cy1) * words_per_row_);
  const uint32_t b1 = uint32_t(s.x1 - c_->cx1), b2 = uint32_t(s.x2 - c_->cx1);
  const uint32_t w1 = b1 >> 6, w2 = b2 >> 6;
  const uint64_t first_bits = ~uint64_t(0) << (b1 & 63);
  const uint64_t last_bits = ~uint64_t(0) >> (63 - (b2 & 63));
  // Byte rows are read a whole word at a time where the word lies inside the image.
  const size_t start = size_t(y) * img->width + size_t(c_->cx1);
  const uint32_t fast_words =
      y < fast_rows_end_ ? uint32_t(words_per_row_)
      : c_->wide         ? 0
                         : uint32_t(std::min<size_t>(size_t(words_per_row_),
                                             (size_t(img->width) * img->height - start) / 64));
  uint32_t k = w1;
  if (k < fast_words) {
    // The first word here, without a call: a seed often ends in it (a comb's joining column).
    const uint64_t todo = first_bits & (k == w2 ? last_bits : ~uint64_t(0)) & ~done_row[k];
    if (todo) {
      uint64_t border = byte_mask_plain(img->pixels + start + size_t(k) * 64, uint8_t(border_));
      if (k == last_word_) border |= past_view_;
      done_row[k] |= todo & border;
      if (todo & ~border) {
        k = take_spans(s, {k, border, todo & ~border});
      } else {
        ++k;
      }
    } else {
      ++k;
    }
  }
  while (k <= w2) {
    const uint64_t from_bits = k == w1 ? first_bits : ~uint64_t(0);
    Sweep at;
    if (k < fast_words) {
      const uint32_t end = std::min(w2, fast_words - 1);
      at = sweep_bytes(img->pixels + start, uint8_t(border_), done_row, k, end, from_bits,
                       end == w2 ? last_bits : ~uint64_t(0));
      if (at.word > end) {
        k = end + 1;
        continue;
      }
      if (at.word == last_word_) at.border |= past_view_;
    } else {
      at = sweep_pixels(y, done_row, k, w2, from_bits, last_bits);
      if (at.word > w2) return;
    }
    k = take_spans(s, at);
  }
}

template <typename Paint>
__attribute__((always_inline)) inline uint32_t FillScan<Paint>::take_spans(const Seed& s,
                                                                           const Sweep& at) {
  const int32_t y = s.y, cx1 = c_->cx1;
  const uint32_t w = at.word, b1 = uint32_t(s.x1 - cx1);
  const uint64_t border = at.border;
  uint64_t found = at.found;
  while (found) {
    const uint32_t bit = uint32_t(__builtin_ctzll(found));
    const uint32_t pos = w * 64 + bit;
    // The pixel before one found past the first column is a border: a span not done is
    // whole, so a done neighbour would have made it done.
    uint32_t x1 = pos;
    if (pos == b1 && pos > 0) {
      const uint64_t before = border & ((uint64_t(1) << bit) - 1);
      if (before) {
        x1 = w * 64 + 64 - uint32_t(__builtin_clzll(before));
      } else if (w > 0) {
        x1 = uint32_t(prev_border(cx1 + int32_t(w * 64) - 1, cx1, y) + 1 - cx1);
      } else {
        x1 = 0;
      }
    }
    // Bits past the view's right edge are border, so a span reaching past this word does not
    // end in the view's last word.
    const uint64_t after = bit == 63 ? 0 : border & (~uint64_t(0) << (bit + 1));
    const uint32_t x2 =
        after ? w * 64 + uint32_t(__builtin_ctzll(after)) - 1
              : uint32_t(next_border(cx1 + int32_t(w * 64) + 64, c_->cx2, y) - 1 - cx1);
    take_span(s, cx1 + int32_t(x1), cx1 + int32_t(x2));
    if (x2 >> 6 != w) return (x2 + 1) >> 6;
    found &= (x2 & 63) == 63 ? 0 : ~uint64_t(0) << ((x2 & 63) + 1);
  }
  return w + 1;
}

template <typename Paint>
__attribute__((always_inline)) inline void FillScan<Paint>::take_span(const Seed& s, int32_t x1,
                                                                      int32_t x2) {
  const int32_t y = s.y;
  mark(x1, x2, y);
  paint_(x1, x2, y, y);
  int32_t last = y;
  if (whole_rows(x1, x2) && head_clear(y + s.dy)) {
    // Blocks of rows, each painted while it is still in the cache from being read; they grow
    // from one row, as a lone row (a tooth of a comb) is common.
    constexpr int32_t kMostRows = 32;
    int32_t rows = 1, taken;
    while ((taken = take_whole_rows(last, s.dy, rows)) > 0) {
      if (s.dy > 0) {
        paint_(x1, x2, last + 1, last + taken);
      } else {
        paint_(x1, x2, last - taken, last - 1);
      }
      last += s.dy * taken;
      if (taken < rows) break;
      rows = std::min(rows * 2, kMostRows);
    }
  }
  // Row y is done from the seed's first column to its last and over the span once the seed is
  // looked at; the rows taken whole are done all along.
  const int32_t done1 = std::min(s.x1, x1), done2 = std::max(s.x2, x2);
  if (last == y) {
    follow(x1, x2, last + s.dy, s.dy, done1, done2);
  } else {
    follow(x1, x2, last + s.dy, s.dy, x1, x2);
  }
  // The row it came from is seeded only where the span reaches past the columns known done
  // there and the map leaves something to look at (a border row read from its other side is
  // marked whole already; a comb's next tooth reaches no further than its row was read).
  const int32_t back = y - s.dy;
  if (x1 < s.px1) {
    const int32_t to = std::min(x2, s.px1 - 1);
    const int32_t from = next_not_done(x1, to, back);
    if (from <= to) push(from, to, back, -s.dy, done1, done2);
  }
  if (x2 > s.px2) {
    const int32_t from = next_not_done(std::max(x1, s.px2 + 1), x2, back);
    if (from <= x2) push(from, x2, back, -s.dy, done1, done2);
  }
}

}  // namespace

void fill_region_boxes(const Canvas& c, int64_t x, int64_t y, uint32_t border, FillPaint paint,
                       void* context) {
  if (!canvas_inside(c, x, y) || image_pixel_get(c.img, x, y) == border) return;
  FillScan<CallbackPaint>(c, border, {paint, context}).run(int32_t(x), int32_t(y));
}

void fill_region_bytes(const Canvas& c, int64_t x, int64_t y, uint32_t border, uint8_t colour) {
  if (!canvas_inside(c, x, y) || image_pixel_get(c.img, x, y) == border) return;
  const BytePaint paint{c.img->pixels, size_t(c.img->width), colour};
  FillScan<BytePaint>(c, border, paint).run(int32_t(x), int32_t(y));
}
