// Binary number strings over arbitrary bytes: every cv_* of the input either raises 5 (too
// short) or gives a value whose mk_* writes the same bytes back; the older float formats decode
// to a value that encodes back to the same bytes wherever the value is held exactly, and
// arbitrary doubles encode to what decodes back to them or raise 6 exactly when out of range.
#include <cmath>
#include <cstring>
#include <string>

#include "errors/errors.h"
#include "fuzz_support.h"
#include "numbers/binary_numbers.h"
#include "strings/string_store.h"

FUZZ_TARGET_STARTS_RUNTIME

namespace {

template <typename T>
void check_plain(const std::string& bytes, T (*cv)(const StringDesc*), StringDesc* (*mk)(T),
                 const char* name) {
  const T value = cv(fuzz_string(bytes, true));
  const uint32_t error = fuzz_statement_end();
  if (bytes.size() < sizeof(T)) {
    fuzz_check(error == 5, std::string(name) + ": a short string raises 5");
    return;
  }
  fuzz_check(error == 0, std::string(name) + ": no error");
  const std::string back = text_of(mk(value));
  fuzz_check(back == bytes.substr(0, sizeof(T)), std::string(name) + ": bytes come back");
  fuzz_statement_end();
}

// The canonical bytes of an older-format value: zero is all zero bytes.
std::string canonical(std::string bytes) {
  if (uint8_t(bytes.back()) == 0) std::fill(bytes.begin(), bytes.end(), '\0');
  return bytes;
}

void check_old32(const std::string& input) {
  if (input.size() < 4) return;
  const std::string bytes = input.substr(0, 4);
  const double exact = bf32_decode(reinterpret_cast<const uint8_t*>(bytes.data()));
  const float single = cv_bf32(fuzz_string(bytes, true));
  fuzz_check(fuzz_statement_end() == 0, "cv_bf32: no error");
  fuzz_check(single == float(exact), "cv_bf32 is the nearest float");
  fuzz_check(std::fabs(exact) < std::ldexp(1.0, 127), "4-byte values below 2^127");
  if (double(single) != exact) return;  // below the float's normal range: not held exactly
  const std::string back = text_of(mk_bf32(single));
  fuzz_check(fuzz_statement_end() == 0, "mk_bf32 of a decoded value: no error");
  fuzz_check(back == canonical(bytes), "4-byte bytes come back");
}

void check_old64(const std::string& input) {
  if (input.size() < 8) return;
  const std::string bytes = input.substr(0, 8);
  const double value = cv_bf64(fuzz_string(bytes, true));
  fuzz_check(fuzz_statement_end() == 0, "cv_bf64: no error");
  const std::string back = text_of(mk_bf64(value));
  fuzz_check(fuzz_statement_end() == 0, "mk_bf64 of a decoded value: no error");
  fuzz_check(bf64_decode(reinterpret_cast<const uint8_t*>(back.data())) == value,
             "8-byte value comes back");
  // The three lowest of 56 bits do not fit a double; without them the bytes come back too.
  if ((uint8_t(bytes[0]) & 7) == 0) fuzz_check(back == canonical(bytes), "8-byte bytes come back");
}

void check_encode(const std::string& input) {
  if (input.size() < 8) return;
  double v;
  std::memcpy(&v, input.data(), 8);
  const std::string out = text_of(mk_bf64(v));
  const uint32_t error = fuzz_statement_end();
  const bool fits = std::isfinite(v) && std::fabs(v) < std::ldexp(1.0, 127);
  fuzz_check((error == 0) == fits, "mk_bf64 raises 6 exactly out of range");
  if (!fits) {
    fuzz_check(error == 6 && out.empty(), "out of range: 6 and no bytes");
    return;
  }
  const double back = bf64_decode(reinterpret_cast<const uint8_t*>(out.data()));
  fuzz_check(back == (std::fabs(v) >= std::ldexp(1.0, -128) ? v : 0.0), "mk_bf64 is exact");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64));
  check_plain<int16_t>(bytes, cv_i16, mk_i16, "i16");
  check_plain<int32_t>(bytes, cv_i32, mk_i32, "i32");
  check_plain<int64_t>(bytes, cv_i64, mk_i64, "i64");
  check_plain<float>(bytes, cv_f32, mk_f32, "f32");
  check_plain<double>(bytes, cv_f64, mk_f64, "f64");
  check_old32(bytes);
  check_old64(bytes);
  check_encode(bytes);
  return 0;
}
