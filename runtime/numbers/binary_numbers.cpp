// Numbers packed into strings and back: IEEE little-endian and the older float formats.
#include "numbers/binary_numbers.h"

#include <cmath>
#include <cstring>

#include "errors/errors.h"
#include "strings/string_store.h"

namespace {

constexpr int32_t kIllegal = 5;
constexpr int32_t kOverflow = 6;

StringDesc* bytes_string(const void* bytes, uint32_t count) {
  if (error_is_pending()) return string_new(0, true);
  StringDesc* s = string_new(count, true);
  if (!error_is_pending()) std::memcpy(s->text, bytes, count);
  return s;
}

// The first count bytes of s, or false (with 5 raised) when it is shorter.
bool bytes_of(const StringDesc* s, void* out, uint32_t count) {
  if (error_is_pending()) return false;
  if (uint32_t(s->length) < count) {
    raise_error(kIllegal);
    return false;
  }
  std::memcpy(out, s->text, count);
  return true;
}

// The older formats with n bytes carry n * 8 - 8 mantissa bits: the hidden leading 1 and
// n * 8 - 9 stored ones.
bool bf_encode(double value, uint8_t* out, int n) {
  std::memset(out, 0, size_t(n));
  if (value == 0) return true;
  if (!std::isfinite(value)) return false;
  int k = 0;
  const double f = std::frexp(std::fabs(value), &k);  // |value| = f * 2^k, 0.5 <= f < 1
  const int exponent = k + 128;
  if (exponent > 255) return false;
  if (exponent < 1) return true;  // below 2^-128: zero
  const int bits = n * 8 - 8;
  // Exact: the callers' values have at most as many significant bits as the format.
  const uint64_t mantissa = uint64_t(std::ldexp(f, bits));
  for (int i = 0; i < n - 1; ++i) out[i] = uint8_t(mantissa >> (8 * i));
  out[n - 2] = uint8_t((out[n - 2] & 0x7F) | (std::signbit(value) ? 0x80 : 0));
  out[n - 1] = uint8_t(exponent);
  return true;
}

double bf_decode(const uint8_t* in, int n) {
  const int exponent = in[n - 1];
  if (exponent == 0) return 0.0;
  const int bits = n * 8 - 8;
  uint64_t mantissa = 0;
  for (int i = 0; i < n - 1; ++i) mantissa |= uint64_t(in[i]) << (8 * i);
  mantissa = (mantissa & ((uint64_t{1} << (bits - 1)) - 1)) | (uint64_t{1} << (bits - 1));
  // The integer's conversion rounds 56 bits to nearest, ties to even; the scaling is exact.
  double magnitude = std::ldexp(double(int64_t(mantissa)), exponent - 128 - bits);
  // The largest 56-bit values round up to 2^127, which the format cannot hold: they read as the
  // largest double below it, so that what was read can be written back.
  if (magnitude >= 0x1p127) magnitude = std::nextafter(0x1p127, 0.0);
  return (in[n - 2] & 0x80) ? -magnitude : magnitude;
}

StringDesc* mk_bf(double value, int n) {
  if (error_is_pending()) return string_new(0, true);
  uint8_t bytes[8];
  if (!bf_encode(value, bytes, n)) {
    raise_error(kOverflow);
    return string_new(0, true);
  }
  return bytes_string(bytes, uint32_t(n));
}

}  // namespace

StringDesc* mk_i16(int16_t value) {
  return bytes_string(&value, sizeof value);
}
StringDesc* mk_i32(int32_t value) {
  return bytes_string(&value, sizeof value);
}
StringDesc* mk_i64(int64_t value) {
  return bytes_string(&value, sizeof value);
}
StringDesc* mk_f32(float value) {
  return bytes_string(&value, sizeof value);
}
StringDesc* mk_f64(double value) {
  return bytes_string(&value, sizeof value);
}

void cv_short_string() {
  if (!error_is_pending()) raise_error(kIllegal);
}

bool bf32_encode(float value, uint8_t out[4]) {
  return bf_encode(value, out, 4);
}
bool bf64_encode(double value, uint8_t out[8]) {
  return bf_encode(value, out, 8);
}
double bf32_decode(const uint8_t in[4]) {
  return bf_decode(in, 4);
}
double bf64_decode(const uint8_t in[8]) {
  return bf_decode(in, 8);
}

StringDesc* mk_bf32(float value) {
  return mk_bf(value, 4);
}
StringDesc* mk_bf64(double value) {
  return mk_bf(value, 8);
}

float cv_bf32(const StringDesc* s) {
  uint8_t bytes[4];
  return bytes_of(s, bytes, 4) ? float(bf_decode(bytes, 4)) : 0.0f;
}
double cv_bf64(const StringDesc* s) {
  uint8_t bytes[8];
  return bytes_of(s, bytes, 8) ? bf_decode(bytes, 8) : 0.0;
}
