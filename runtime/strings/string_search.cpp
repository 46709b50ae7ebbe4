// Operations that read strings without consuming them: search, comparison, byte codes and
// length, and the overwrite of part of a variable.
#include <cstring>

#include "errors/errors.h"
#include "strings/string_ops.h"
#include "strings/string_store_fast.h"

namespace {

// Sign of left against right: bytes unsigned over the common prefix, then the lengths.
int compare(const StringDesc* left, const StringDesc* right) {
  // Only the common prefix is compared byte by byte, and memcmp orders the bytes as unsigned
  // values.
  const int32_t n = left->length < right->length ? left->length : right->length;
  // With an empty side, memcmp is skipped and the lengths alone decide, so an empty string sorts
  // before any non-empty one.
  if (n > 0) {
    const int c = std::memcmp(left->text, right->text, size_t(n));
    if (c != 0) return c;
  }
  // When the prefix is equal, the longer string is greater: "ab" against "abc" gives -1.
  return (left->length > right->length) - (left->length < right->length);
}

// Truth values follow the header's rule: -1 for true, 0 for false.
int32_t truth(bool b) {
  return b ? -1 : 0;
}

}  // namespace

// Overwrites bytes of target in place and never changes its length.
void string_mid_assign(StringDesc* target, int32_t start_arg, int32_t length_arg,
                       StringDesc* source, bool length_given) {
  if (error_is_pending()) return;
  int64_t length = length_given ? length_arg : source->length;
  int64_t start = start_arg;
  int64_t skip = 0;
  // The shared empty string is never written to.
  if (target == empty_string) return;
  // A start before position 1 drops the source bytes that would land before the text: start -1
  // with length 5 gives skip 2, length 3 and start 1.
  if (start <= 0) {
    length += start - 1;
    skip = 1 - start;
    start = 1;
  }
  if (length <= 0 || start > target->length) return;
  // Clamps the write to target's end: with a target of 5 bytes, start 4 and length 4 become length
  // 2.
  if (start + length - 1 > target->length) length = target->length - start + 1;
  if (source->length <= skip) return;
  if (source->length - skip < length) length = source->length - skip;
  // memmove: target and source may be the same string.
  std::memmove(target->text + start - 1, source->text + skip, size_t(length));
}

// Returns the 1-based position of the first match at or after start, or 0 when there is none.
int32_t string_find(int32_t start, StringDesc* haystack, StringDesc* needle, bool start_given) {
  if (error_is_pending()) return 0;
  if (!start_given) start = 1;
  const int32_t size = haystack->length;
  const int32_t wanted = needle->length;
  if (size == 0) return 0;
  if (start <= 0) {
    start = 1;
    if (wanted == 0) return 0;
  }
  if (start > size) return 0;
  // An empty needle matches at start when start lies inside the haystack.
  if (wanted == 0) return start;
  // The sum is taken in 64 bits so that it cannot overflow int32.
  if (int64_t(start) + wanted - 1 > size) return 0;
  const uint8_t* text = haystack->text;
  const uint8_t first = needle->text[0];
  size_t at = size_t(start - 1);
  const size_t last = size_t(size - wanted);  // last offset where the needle still fits
  while (at <= last) {
    // memchr finds the next candidate first byte among offsets that still fit, and memcmp then
    // checks the rest. For size 10 and wanted 3, the last offset is 7.
    const auto* hit = static_cast<const uint8_t*>(std::memchr(text + at, first, last - at + 1));
    if (!hit) return 0;
    at = size_t(hit - text);
    if (std::memcmp(hit + 1, needle->text + 1, size_t(wanted - 1)) == 0) return int32_t(at + 1);
    ++at;
  }
  return 0;
}

int32_t string_equal(StringDesc* left, StringDesc* right) {
  if (error_is_pending()) return 0;
  // Unequal lengths give false at once, without comparing any bytes.
  return truth(left->length == right->length && compare(left, right) == 0);
}

int32_t string_not_equal(StringDesc* left, StringDesc* right) {
  if (error_is_pending()) return 0;
  return truth(left->length != right->length || compare(left, right) != 0);
}

int32_t string_greater(StringDesc* left, StringDesc* right) {
  if (error_is_pending()) return 0;
  return truth(compare(left, right) > 0);
}

int32_t string_less(StringDesc* left, StringDesc* right) {
  if (error_is_pending()) return 0;
  return truth(compare(left, right) < 0);
}

int32_t string_less_equal(StringDesc* left, StringDesc* right) {
  if (error_is_pending()) return 0;
  return truth(compare(left, right) <= 0);
}

int32_t string_greater_equal(StringDesc* left, StringDesc* right) {
  if (error_is_pending()) return 0;
  return truth(compare(left, right) >= 0);
}

int32_t string_code_at(StringDesc* s, int32_t position) {
  if (error_is_pending()) return 0;
  // The unsigned wrap makes position 0 or below into a huge value, so this one test rejects both
  // position < 1 and position > length.
  if (uint32_t(position) - 1u >= uint32_t(s->length)) {
    raise_error(5);
    return 0;
  }
  return s->text[position - 1];
}

int32_t string_code(StringDesc* s) {
  if (error_is_pending()) return 0;
  if (s->length == 0) {
    raise_error(5);
    return 0;
  }
  return s->text[0];
}

int32_t string_length(StringDesc* s) {
  if (error_is_pending()) return 0;
  return s->length;
}
