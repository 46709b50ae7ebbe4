// Operations that return a string: concatenation, case, slices, trimming, repeated bytes.
// They consume their temporary arguments and change reusable temporaries in place.
#include <cstring>

#include "errors/errors.h"
#include "strings/string_ops.h"

namespace {

void free_if_temporary(StringDesc* s) {
  if (s->temporary) string_free(s);
}

// A new temporary holding length bytes of s from offset; s is consumed.
StringDesc* copy_slice(StringDesc* s, size_t offset, uint32_t length) {
  StringDesc* r = string_new(length, true);
  if (length) std::memcpy(r->text, s->text + offset, length);
  free_if_temporary(s);
  return r;
}

// Keeps length bytes of s from offset: in place for a reusable temporary, else as a copy.
StringDesc* slice(StringDesc* s, size_t offset, uint32_t length) {
  if (offset == 0 && length == uint32_t(s->length)) return s;
  if (string_reusable(s)) {
    s->text += offset;
    s->length = int32_t(length);
    return s;
  }
  return copy_slice(s, offset, length);
}

template <uint8_t kFrom, uint8_t kTo>
void map_range(uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (uint8_t(p[i] - kFrom) <= kTo - kFrom) p[i] ^= 0x20;
  }
}

template <uint8_t kFrom, uint8_t kTo>
StringDesc* change_case(StringDesc* s) {
  if (error_is_pending()) return empty_string;
  if (s->length == 0) return s;
  if (string_reusable(s)) {
    map_range<kFrom, kTo>(s->text, size_t(s->length));
    return s;
  }
  const uint8_t* p = s->text;
  size_t i = 0;
  while (i < size_t(s->length) && uint8_t(p[i] - kFrom) > kTo - kFrom) ++i;
  if (i == size_t(s->length)) return s;
  StringDesc* r = copy_slice(s, 0, uint32_t(s->length));
  map_range<kFrom, kTo>(r->text + i, size_t(r->length) - i);
  return r;
}

StringDesc* filled(int32_t n, uint8_t byte) {
  if (error_is_pending()) return empty_string;
  if (n < 0) n = 0;
  StringDesc* r = string_new(uint32_t(n), true);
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
  StringDesc* r = string_new(la + lb, true);
  std::memcpy(r->text, a->text, la);
  std::memcpy(r->text + la, b->text, lb);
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
    StringDesc* r = string_new(0, true);
    raise_error(5);
    return r;
  }
  StringDesc* r = string_new(1, true);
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
