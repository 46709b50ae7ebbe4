// Operations that return a string: concatenation, case, slices, trimming, repeated bytes.
// They consume their temporary arguments and change reusable temporaries in place.
#include <cstring>

#include "errors/errors.h"
#include "strings/string_ops.h"
#include "strings/string_store_fast.h"

namespace {

void free_if_temporary(StringDesc* s) {
  if (s->temporary) string_release(s);
}

// A new temporary holding length bytes of s from offset; s is consumed.
[[gnu::noinline]] StringDesc* copy_slice(StringDesc* s, size_t offset, uint32_t length) {
  StringDesc* r = heap_string_new(length, true);
  text_move(r->text, s->text + offset, length);
  free_if_temporary(s);
  return r;
}

// Keeps length bytes of s from offset: in place for a reusable temporary, else as a copy. The
// slicing operations are small; with this in them, the in-place case makes no further call.
[[gnu::always_inline]] inline StringDesc* slice(StringDesc* s, size_t offset, uint32_t length) {
  if (offset == 0 && length == uint32_t(s->length)) return s;
  if (string_reusable(s)) {
    s->text += offset;
    s->length = int32_t(length);
    return s;
  }
  return copy_slice(s, offset, length);
}

constexpr uint64_t kOnes = 0x0101010101010101;

// Bit 7 of each byte is set where that byte lies in [kFrom, kTo]; both below 0x80, so no sum
// carries into the next byte.
template <uint8_t kFrom, uint8_t kTo>
uint64_t in_range(uint64_t x) {
  const uint64_t low7 = x & (kOnes * 0x7F);
  const uint64_t at_least_from = low7 + kOnes * (0x80 - kFrom);
  const uint64_t above_to = low7 + kOnes * (0x7F - kTo);
  return at_least_from & ~above_to & ~x & (kOnes * 0x80);
}

template <uint8_t kFrom, uint8_t kTo>
bool in_range(uint8_t c) {
  return uint8_t(c - kFrom) <= kTo - kFrom;
}

// Sixteen bytes in one register: the compiler's vector type, plain SSE2 on x86-64.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

Bytes16 load16(const uint8_t* p) {
  Bytes16 v;
  std::memcpy(&v, p, 16);
  return v;
}

// 0xFF in each byte that lies in [kFrom, kTo], 0 elsewhere.
template <uint8_t kFrom, uint8_t kTo>
Bytes16 in_range(Bytes16 x) {
  return reinterpret_cast<Bytes16>(Bytes16(x - kFrom) <= uint8_t(kTo - kFrom));
}

template <uint8_t kFrom, uint8_t kTo>
bool any_in_range(Bytes16 x) {
  using Words = uint64_t __attribute__((vector_size(16)));
  const Words m = reinterpret_cast<Words>(in_range<kFrom, kTo>(x));
  return (m[0] | m[1]) != 0;
}

// Writes the n bytes of src to dst with the case bit (0x20) of every byte in [kFrom, kTo]
// flipped; dst may be src. The mapping is idempotent (a flipped byte leaves the range), so the
// last block may overlap bytes already done.
template <uint8_t kFrom, uint8_t kTo>
void map_range(uint8_t* dst, const uint8_t* src, size_t n) {
  if (n >= 16) {
    size_t i = 0;
    for (; i + 16 < n; i += 16) {
      const Bytes16 x = load16(src + i);
      const Bytes16 y = x ^ (in_range<kFrom, kTo>(x) & 0x20);
      std::memcpy(dst + i, &y, 16);
    }
    const Bytes16 x = load16(src + n - 16);
    const Bytes16 y = x ^ (in_range<kFrom, kTo>(x) & 0x20);
    std::memcpy(dst + n - 16, &y, 16);
  } else if (n >= 8) {
    uint64_t x;
    std::memcpy(&x, src, 8);
    x ^= in_range<kFrom, kTo>(x) >> 2;
    uint64_t z;
    std::memcpy(&z, src + n - 8, 8);
    z ^= in_range<kFrom, kTo>(z) >> 2;
    std::memcpy(dst, &x, 8);
    std::memcpy(dst + n - 8, &z, 8);
  } else {
    for (size_t i = 0; i < n; ++i) dst[i] = in_range<kFrom, kTo>(src[i]) ? src[i] ^ 0x20 : src[i];
  }
}

// Whether any of the n bytes at p lies in [kFrom, kTo].
template <uint8_t kFrom, uint8_t kTo>
bool any_in_range(const uint8_t* p, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    if (any_in_range<kFrom, kTo>(load16(p + i))) return true;
  }
  if (n >= 16) return any_in_range<kFrom, kTo>(load16(p + n - 16));
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);
    if (in_range<kFrom, kTo>(x) != 0) return true;
  }
  for (; i < n; ++i) {
    if (in_range<kFrom, kTo>(p[i])) return true;
  }
  return false;
}

template <uint8_t kFrom, uint8_t kTo>
StringDesc* change_case(StringDesc* s) {
  if (error_is_pending()) return empty_string;
  const size_t n = size_t(s->length);
  if (n == 0) return s;
  if (string_reusable(s)) {
    map_range<kFrom, kTo>(s->text, s->text, n);
    return s;
  }
  if (!any_in_range<kFrom, kTo>(s->text, n)) return s;
  StringDesc* r = heap_string_new(uint32_t(n), true);
  map_range<kFrom, kTo>(r->text, s->text, n);
  free_if_temporary(s);
  return r;
}

StringDesc* filled(int32_t n, uint8_t byte) {
  if (error_is_pending()) return empty_string;
  if (n < 0) n = 0;
  StringDesc* r = heap_string_new(uint32_t(n), true);
  std::memset(r->text, byte, size_t(n));
  return r;
}

}  // namespace

StringDesc* string_concat(StringDesc* a, StringDesc* b) {
  if (error_is_pending()) return empty_string;
  if (b->length == 0) return a;
  if (a->length == 0) return b;
  const uint32_t la = uint32_t(a->length);
  const uint32_t lb = uint32_t(b->length);
  // A reusable temporary whose text is the last in the heap has only free bytes behind it: a
  // chain of concatenations grows it in place instead of copying it each time, at its end
  // (a + ...) or, with its own bytes moved up, at its start ("text" + b).
  StringHeapArea& heap = StringHeap;
  const uint32_t last = HeapStringList.count - 1;
  StringDesc* grown = nullptr;
  if (string_reusable(a) && uint32_t(a->area_index) == last) {
    grown = a;
  } else if (string_reusable(b) && uint32_t(b->area_index) == last) {
    grown = b;
  }
  if (grown && uint64_t(grown->text - heap.start) + la + lb + kHeapSlack <= heap.size &&
      uint64_t(la) + lb <= uint64_t(INT32_MAX)) {
    uint8_t* text = grown->text;
    if (grown == a) {
      text_move(text + la, b->text, lb);
    } else {
      // a's text, wherever it is, lies outside b's text and the free bytes behind it.
      text_move(text + la, text, lb);
      text_move(text, a->text, la);
    }
    grown->length = int32_t(la + lb);
    heap.used = size_t(text - heap.start) + la + lb + kHeapSlack;
    if (grown == a) {
      if (b != a) free_if_temporary(b);
    } else {
      free_if_temporary(a);
    }
    return grown;
  }
  StringDesc* r = heap_string_new(la + lb, true);
  text_move(r->text, a->text, la);
  text_move(r->text + la, b->text, lb);
  free_if_temporary(a);
  if (b != a) free_if_temporary(b);
  return r;
}

StringDesc* string_upper(StringDesc* s) {
  return change_case<'a', 'z'>(s);
}

StringDesc* string_lower(StringDesc* s) {
  return change_case<'A', 'Z'>(s);
}

StringDesc* string_chr(int32_t code) {
  if (error_is_pending()) return empty_string;
  if (code < 0 || code > 255) {
    StringDesc* r = heap_string_new(0, true);
    raise_error(5);
    return r;
  }
  StringDesc* r = heap_string_new(1, true);
  r->text[0] = uint8_t(code);
  return r;
}

StringDesc* string_left(StringDesc* s, int32_t n) {
  if (error_is_pending()) return empty_string;
  if (n > s->length) n = s->length;
  if (n < 0) n = 0;
  return slice(s, 0, uint32_t(n));
}

StringDesc* string_right(StringDesc* s, int32_t n) {
  if (error_is_pending()) return empty_string;
  if (n > s->length) n = s->length;
  if (n < 0) n = 0;
  return slice(s, size_t(s->length - n), uint32_t(n));
}

StringDesc* string_mid(StringDesc* s, int32_t start_arg, int32_t length_arg, bool length_given) {
  if (error_is_pending()) return empty_string;
  const int64_t size = s->length;
  int64_t start = start_arg;
  int64_t length;
  if (length_given) {
    length = length_arg;
    if (start <= 0) {
      length += start - 1;
      start = 1;
    }
    if (length <= 0 || start > size) {
      start = 1;
      length = 0;
    } else if (start + length > size) {
      length = size - start + 1;
    }
  } else {
    if (start <= 0) start = 1;
    length = size - start + 1;
    if (length <= 0) {
      start = 1;
      length = 0;
    }
  }
  return slice(s, size_t(start - 1), uint32_t(length));
}

StringDesc* string_ltrim(StringDesc* s) {
  if (error_is_pending()) return empty_string;
  if (s->length == 0 || s->text[0] != ' ') return s;
  int32_t n = 0;
  while (n < s->length && s->text[n] == ' ') ++n;
  return slice(s, size_t(n), uint32_t(s->length - n));
}

StringDesc* string_rtrim(StringDesc* s) {
  if (error_is_pending()) return empty_string;
  if (s->length == 0 || s->text[s->length - 1] != ' ') return s;
  int32_t n = s->length;
  while (n > 0 && s->text[n - 1] == ' ') --n;
  return slice(s, 0, uint32_t(n));
}

StringDesc* string_space(int32_t n) {
  return filled(n, ' ');
}

StringDesc* string_fill(int32_t n, int32_t byte) {
  return filled(n, uint8_t(byte));
}
