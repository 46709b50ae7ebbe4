// Texel sources, palette lookup, the key colour and the blended span writes of copies.
#include "graphics/pixel_transfer.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "errors/errors.h"
#include "screen/image.h"

namespace {

// Buffers kept for the whole run and only ever grown; a resize may move them, so a pointer from
// scratch_words, scratch_map or a snapshot lasts only until the next larger request for that
// buffer.
std::vector<uint32_t> words;
std::vector<int32_t> map;
std::vector<uint8_t> snapshot;

// round(x / 255) for the sums of two weighted channels: x + 127 divided by 255 exactly for
// every x up to 255 * 255, without a division.
inline uint32_t div255_round(uint32_t x) {
  // For x = 255 * 255: x becomes 65152, 65152 >> 8 is 254, and (65152 + 1 + 254) >> 8 is 255.
  x += 127;
  return (x + 1 + (x >> 8)) >> 8;
}

// Blends c over d with c's alpha a. At half alpha each channel is averaged: the 0xFEFEFE mask
// drops the low bits so sums cannot carry into the next byte, e.g. channels 1 and 2 give (0 + 2) /
// 2 = 1.
inline uint32_t blend_one(uint32_t d, uint32_t c) {
  const uint32_t a = c >> 24, na = 255 - a;
  // The alpha of the result is the blend of an opaque layer over the old alpha.
  uint32_t out = div255_round(a * 255 + na * (d >> 24)) << 24;
  if (a == 127 || a == 128) return out | (((d & 0xFEFEFE) + (c & 0xFEFEFE)) >> 1);
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t s = (c >> shift) & 0xFF, o = (d >> shift) & 0xFF;
    out |= div255_round(a * s + na * o) << shift;
  }
  return out;
}

// Two pixels in 16-bit lanes: a * s + (255 - a) * d, rounded and divided by 255. The sum is
// formed as 255 * d + a * (s - d) + 127 with 16-bit wrap-around: every step is exact modulo
// 2^16 and the sum itself fits, so one multiply does.
inline __m128i blend_half(__m128i s16, __m128i d16, __m128i a16) {
  // The last two steps are div255_round in each lane: the largest sum, 255 * 255 + 127, fits in an
  // unsigned 16-bit lane, and the shifts are logical.
  __m128i x = _mm_sub_epi16(_mm_slli_epi16(d16, 8), d16);
  x = _mm_add_epi16(x, _mm_mullo_epi16(_mm_sub_epi16(s16, d16), a16));
  x = _mm_add_epi16(x, _mm_set1_epi16(127));
  x = _mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8));
  return _mm_srli_epi16(x, 8);
}

// Shuffle code 0xFF copies word 3, the alpha, into all four words of each pixel.
inline __m128i alpha_lanes(__m128i px16) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
}

// The same eight pixels at a time where the processor has AVX2 (each 128-bit half as above).
__attribute__((target("avx2"))) int32_t blend_span_avx2(uint32_t* dst, const uint32_t* src,
                                                        int32_t n) {
  int32_t i = 0;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alpha_byte = _mm256_set1_epi32(int32_t(0xFF000000));
  const __m256i rgb_even = _mm256_set1_epi32(0xFEFEFE);
  const __m256i c127 = _mm256_set1_epi16(127), c1 = _mm256_set1_epi16(1);
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i a32 = _mm256_srli_epi32(s, 24);
    // Groups that are all clear are left alone; groups that are all opaque are stored as they are.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a32, zero)) == -1) continue;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a32, _mm256_set1_epi32(255))) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
      continue;
    }
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    // Source alpha is forced to 255 so the alpha lane works out a * 255 + (255 - a) * da, the same
    // alpha as blend_one.
    const __m256i s_opaque = _mm256_or_si256(s, alpha_byte);
    __m256i half[2];
    for (int h = 0; h < 2; ++h) {
      const __m256i s16 =
          h ? _mm256_unpackhi_epi8(s_opaque, zero) : _mm256_unpacklo_epi8(s_opaque, zero);
      const __m256i d16 = h ? _mm256_unpackhi_epi8(d, zero) : _mm256_unpacklo_epi8(d, zero);
      const __m256i raw = h ? _mm256_unpackhi_epi8(s, zero) : _mm256_unpacklo_epi8(s, zero);
      const __m256i a16 = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(raw, 0xFF), 0xFF);
      __m256i x = _mm256_sub_epi16(_mm256_slli_epi16(d16, 8), d16);
      x = _mm256_add_epi16(x, _mm256_mullo_epi16(_mm256_sub_epi16(s16, d16), a16));
      x = _mm256_add_epi16(x, c127);
      x = _mm256_add_epi16(_mm256_add_epi16(x, c1), _mm256_srli_epi16(x, 8));
      half[h] = _mm256_srli_epi16(x, 8);
    }
    __m256i out = _mm256_packus_epi16(half[0], half[1]);
    const __m256i halfway = _mm256_or_si256(_mm256_cmpeq_epi32(a32, _mm256_set1_epi32(127)),
                                            _mm256_cmpeq_epi32(a32, _mm256_set1_epi32(128)));
    const __m256i avg = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_and_si256(d, rgb_even), _mm256_and_si256(s, rgb_even)), 1);
    const __m256i avg_px = _mm256_or_si256(_mm256_and_si256(out, alpha_byte), avg);
    // The halfway mask is all ones or all zeros for each 32-bit pixel, so the byte select swaps in
    // whole pixels.
    out = _mm256_blendv_epi8(out, avg_px, halfway);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
  }
  return i;
}

// Asked before main, so the processor description is set up first.
const bool has_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

}  // namespace

// AVX2 handles blocks of eight, SSE2 groups of four, then blend_one each remaining pixel; for n =
// 15 that is 8, 4 and 3. All three skip alpha 0, copy alpha 255 and average at 127 or 128, so
// their results match.
void blend_span(uint32_t* dst, const uint32_t* src, int32_t n) {
  int32_t i = has_avx2 ? blend_span_avx2(dst, src, n) : 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha_byte = _mm_set1_epi32(int32_t(0xFF000000));
  const __m128i rgb_even = _mm_set1_epi32(0xFEFEFE);
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i a32 = _mm_srli_epi32(s, 24);
    // Wholly clear or wholly opaque groups need no arithmetic.
    const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(a32, zero));
    if (clear == 0xFFFF) continue;
    const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(a32, _mm_set1_epi32(255)));
    if (opaque == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i s_opaque = _mm_or_si128(s, alpha_byte);
    const __m128i lo = blend_half(_mm_unpacklo_epi8(s_opaque, zero), _mm_unpacklo_epi8(d, zero),
                                  alpha_lanes(_mm_unpacklo_epi8(s, zero)));
    const __m128i hi = blend_half(_mm_unpackhi_epi8(s_opaque, zero), _mm_unpackhi_epi8(d, zero),
                                  alpha_lanes(_mm_unpackhi_epi8(s, zero)));
    __m128i out = _mm_packus_epi16(lo, hi);
    // Half alpha averages the colours bit-exactly as a single pixel write does.
    const __m128i half = _mm_or_si128(_mm_cmpeq_epi32(a32, _mm_set1_epi32(127)),
                                      _mm_cmpeq_epi32(a32, _mm_set1_epi32(128)));
    const __m128i avg =
        _mm_srli_epi32(_mm_add_epi32(_mm_and_si128(d, rgb_even), _mm_and_si128(s, rgb_even)), 1);
    const __m128i avg_px = _mm_or_si128(_mm_and_si128(out, alpha_byte), avg);
    // Selects whole pixels with and/andnot, since SSE2 has no byte blend.
    out = _mm_or_si128(_mm_and_si128(half, avg_px), _mm_andnot_si128(half, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
  for (; i < n; ++i) {
    const uint32_t c = src[i];
    const uint32_t a = c >> 24;
    if (a == 0) continue;
    dst[i] = a == 255 ? c : blend_one(dst[i], c);
  }
}

// The source is checked first, then canvas_open, which may fail on its own, and then the 32-bit
// onto palette case.
bool transfer_open(Transfer* t, Image* dst, Image* src, bool smooth) {
  if (src == nullptr || src->is_text || src->pixels == nullptr) {
    raise_error(kIllegalCall);
    return false;
  }
  if (!canvas_open(&t->canvas, dst)) return false;
  if (src->pixel_bytes == 4 && dst->pixel_bytes != 4) {
    raise_error(kIllegalCall);
    return false;
  }
  TexelSource& s = t->src;
  s.pixels = src->pixels;
  s.width = src->width;
  s.height = src->height;
  s.wide = src->pixel_bytes == 4;
  s.key = s.wide ? -1 : src->key_colour;
  if (!s.wide) {
    // Palette colours go onto 32-bit images opaque; the key colour is clear.
    for (int i = 0; i < 256; ++i) {
      // With no palette every index becomes opaque black; a key outside 0-255 leaves every entry
      // opaque.
      s.lut[i] = src->palette ? (src->palette->entry[i] | 0xFF000000u) : 0xFF000000u;
    }
    if (s.key >= 0 && s.key < 256) s.lut[s.key] = 0;
  }
  t->smooth = smooth && t->canvas.wide;
  return true;
}

void transfer_snapshot(Transfer* t, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  TexelSource& s = t->src;
  const size_t bytes = s.wide ? 4 : 1;
  // Corners are inclusive: x1 = 2, x2 = 5 copies 4 texels a row. Rows are stored back to back, so
  // the snapshot's width becomes w; the rectangle must lie inside the source.
  const size_t w = size_t(x2 - x1 + 1), h = size_t(y2 - y1 + 1);
  if (snapshot.size() < w * h * bytes) snapshot.resize(w * h * bytes);
  for (size_t r = 0; r < h; ++r) {
    std::memcpy(snapshot.data() + r * w * bytes,
                s.pixels + ((size_t(y1) + r) * s.width + size_t(x1)) * bytes, w * bytes);
  }
  s.pixels = snapshot.data();
  s.width = int32_t(w);
  s.height = int32_t(h);
}

// Weights come in 1/256 steps from the truncated fraction: u = 2.25 takes 192/256 of texel 2 and
// 64/256 of texel 3. Past the last column x1 equals x0, so the edge texel repeats. Palette texels
// go through lut, so the key blends in as a clear colour, and the +32768 rounds the 16-bit
// product.
uint32_t texel_smooth(const TexelSource& s, double u, double v) {
  u = std::clamp(u, 0.0, double(s.width - 1));
  v = std::clamp(v, 0.0, double(s.height - 1));
  const int32_t x0 = int32_t(u), y0 = int32_t(v);
  const int32_t x1 = std::min(x0 + 1, s.width - 1), y1 = std::min(y0 + 1, s.height - 1);
  const uint32_t fx = uint32_t((u - x0) * 256.0), fy = uint32_t((v - y0) * 256.0);
  auto colour = [&](int32_t x, int32_t y) {
    const uint32_t raw = texel_at(s, x, y);
    return s.wide ? raw : s.lut[raw & 0xFF];
  };
  const uint32_t c00 = colour(x0, y0), c10 = colour(x1, y0), c01 = colour(x0, y1),
                 c11 = colour(x1, y1);
  uint32_t out = 0;
  for (int shift = 0; shift <= 24; shift += 8) {
    const uint32_t top = ((c00 >> shift) & 0xFF) * (256 - fx) + ((c10 >> shift) & 0xFF) * fx;
    const uint32_t bottom = ((c01 >> shift) & 0xFF) * (256 - fx) + ((c11 >> shift) & 0xFF) * fx;
    out |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << shift;
  }
  return out;
}

void transfer_write_raw(const Transfer& t, int64_t x, int64_t y, const uint32_t* texels,
                        int32_t n) {
  Image* img = t.canvas.img;
  const size_t o = size_t(x) + size_t(y) * img->width;
  const TexelSource& s = t.src;
  if (!t.canvas.wide) {
    uint8_t* p = img->pixels + o;
    const uint32_t mask = img->colour_mask;
    for (int32_t i = 0; i < n; ++i) {
      // The key is compared with the raw texel, before the colour mask is applied.
      if (int32_t(texels[i]) != s.key) p[i] = uint8_t(texels[i] & mask);
    }
    return;
  }
  uint32_t* p = reinterpret_cast<uint32_t*>(img->pixels) + o;
  if (!s.wide) {
    for (int32_t i = 0; i < n; ++i) {
      // Palette texels become opaque lut colours here, so no blending is needed; only the key is
      // left out.
      if (int32_t(texels[i]) != s.key) p[i] = s.lut[texels[i] & 0xFF];
    }
  } else if (t.canvas.blend) {
    blend_span(p, texels, n);
  } else {
    std::memcpy(p, texels, size_t(n) * 4);
  }
}

void transfer_write_argb(const Transfer& t, int64_t x, int64_t y, const uint32_t* colours,
                         int32_t n) {
  Image* img = t.canvas.img;
  uint32_t* p = reinterpret_cast<uint32_t*>(img->pixels) + size_t(x) + size_t(y) * img->width;
  // An interpolated palette source is opaque except at its key colour, which fades out.
  const bool blend = t.canvas.blend || (!t.src.wide && t.src.key >= 0 && !img->blend_off);
  if (blend) {
    blend_span(p, colours, n);
  } else {
    std::memcpy(p, colours, size_t(n) * 4);
  }
}

// The buffer's contents are not cleared between calls.
uint32_t* scratch_words(size_t n) {
  if (words.size() < n) words.resize(n);
  return words.data();
}

int32_t* scratch_map(size_t n) {
  if (map.size() < n) map.resize(n);
  return map.data();
}
