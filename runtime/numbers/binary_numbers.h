// Binary number strings: numbers packed into the bytes of a string and read back, as record
// files keep them. IEEE formats (little-endian) and the older float formats of legacy record
// files, where the exponent sits in the last byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "errors/errors.h"
#include "strings/string_store.h"

// The error of a cv_* given a string too short (5), unless an error is pending already.
void cv_short_string();

// New temporary strings of 2, 4, 8, 4 and 8 bytes holding the value, little-endian. NaN,
// infinities and denormals are stored bit for bit.
StringDesc* mk_i16(int16_t value);
StringDesc* mk_i32(int32_t value);
StringDesc* mk_i64(int64_t value);
StringDesc* mk_f32(float value);
StringDesc* mk_f64(double value);

// The value in the first 2, 4 or 8 bytes of a string (longer strings: the rest is ignored). A
// shorter string raises 5 and gives 0. The argument is not consumed. Inline: record readers
// decode millions of them.
template <typename T>
T cv_plain(const StringDesc* s) {
  T value{};
  if (!error_is_pending() && size_t(s->length) >= sizeof value) {
    std::memcpy(&value, s->text, sizeof value);
    return value;
  }
  cv_short_string();
  return value;
}
inline int16_t cv_i16(const StringDesc* s) {
  return cv_plain<int16_t>(s);
}
inline int32_t cv_i32(const StringDesc* s) {
  return cv_plain<int32_t>(s);
}
inline int64_t cv_i64(const StringDesc* s) {
  return cv_plain<int64_t>(s);
}
inline float cv_f32(const StringDesc* s) {
  return cv_plain<float>(s);
}
inline double cv_f64(const StringDesc* s) {
  return cv_plain<double>(s);
}

// The older float formats, 4 and 8 bytes:
//   byte n-1     exponent e, excess 128: the value is 0.1mmm... (binary) x 2^(e - 128); e = 0
//                means the value 0 whatever the other bytes hold
//   byte n-2     bit 7 the sign (1 negative), bits 6-0 the top of the mantissa
//   bytes 0..n-3 the rest of the mantissa, least significant byte first
// The mantissa's leading 1 (just after the binary point) is not stored, so 4 bytes carry 24
// significant bits and 8 bytes 56. Both hold magnitudes from 2^-128 up to just below 2^127:
// 1 is 00 00 00 81, -1 is 00 00 80 81, 0.5 is 00 00 00 80.
//
// mk_bf32 and mk_bf64 are exact for every value in that range (a float's 24 bits and a
// double's 53 fit). Magnitudes of 2^127 and more, infinities and NaN raise 6 and give "";
// magnitudes below 2^-128 (including float and double denormals that small) become 0, whose
// sign is not kept. cv_bf32 and cv_bf64 are exact wherever the result type holds the value:
// cv_bf64 rounds 56 bits to 53 to nearest, ties to even, except that values that would round
// up to 2^127 give the largest double below it; cv_bf32 gives the float denormal nearest to a
// value below 2^-126.
StringDesc* mk_bf32(float value);
StringDesc* mk_bf64(double value);
float cv_bf32(const StringDesc* s);
double cv_bf64(const StringDesc* s);

// The conversions on plain bytes (for the fuzz targets and the record readers): encoders write
// 4 or 8 bytes and return false for a value the format cannot hold (out of range or NaN).
bool bf32_encode(float value, uint8_t out[4]);
bool bf64_encode(double value, uint8_t out[8]);
double bf32_decode(const uint8_t in[4]);  // exact: every 4-byte value fits a double
double bf64_decode(const uint8_t in[8]);
