// Picture formatting: any picture with any values. The picture is read through a view of memory
// of exactly its size, so a read past its end is caught. Beyond that: only errors 5 and 13, and
// for a field of n "#" and an integer the width rule and the "%" of an overflow, exactly.
#include <cstring>
#include <string>
#include <vector>

#include "errors/errors.h"
#include "fuzz_support.h"
#include "numbers/picture.h"
#include "strings/string_ops.h"
#include "strings/string_store.h"

namespace {

// n "#": the integer right-aligned in n positions, or in full after "%" when it does not fit.
void check_integer_field(int32_t n, int64_t value) {
  std::vector<uint8_t> picture(size_t(n), '#');
  StringDesc* p = string_fixed(picture.data(), uint32_t(n), false);
  StringDesc* out = fuzz_string("", false);
  using_int64(p, value, 0, out);
  const std::string digits = std::to_string(value);
  const std::string expected = int32_t(digits.size()) <= n
                                   ? std::string(size_t(n) - digits.size(), ' ') + digits
                                   : "%" + digits;
  fuzz_check(text_of(out) == expected,
             "field of " + std::to_string(n) + " for " + digits + " gave \"" + text_of(out) + "\"");
  string_free(out);
  string_free(p);
}

}  // namespace

FUZZ_TARGET_STARTS_RUNTIME

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const int32_t width = 1 + in.byte() % 24;
  check_integer_field(width, int64_t(in.uint64()));
  fuzz_check(fuzz_statement_end() == 0, "integer field raised an error");

  const std::string picture_bytes = in.bytes(96);
  std::vector<uint8_t> picture(picture_bytes.begin(), picture_bytes.end());
  std::vector<UsingValue> values;
  for (int k = 0; k < 6 && !in.empty(); ++k) {
    switch (in.byte() % 5) {
      case 0:
        values.push_back(UsingValue::of_int64(int64_t(in.uint64())));
        break;
      case 1:
        values.push_back(UsingValue::of_uint64(in.uint64()));
        break;
      case 2: {
        const uint32_t bits = uint32_t(in.int32());
        float f;
        std::memcpy(&f, &bits, 4);
        values.push_back(UsingValue::of_single(f));
        break;
      }
      case 3: {
        const uint64_t bits = in.uint64();
        double d;
        std::memcpy(&d, &bits, 8);
        values.push_back(UsingValue::of_double(d));
        break;
      }
      default:
        values.push_back(UsingValue::of_string(fuzz_string(in.bytes(24), true)));
        break;
    }
  }
  if (values.empty()) return 0;
  StringDesc* p = string_fixed(picture.data(), uint32_t(picture.size()), false);
  StringDesc* out = fuzz_string("", false);
  using_values(p, values.data(), int32_t(values.size()), out);
  const uint32_t code = fuzz_statement_end();
  fuzz_check(code == 0 || code == 5 || code == 13, "error " + std::to_string(code));
  // Each value places at most one field: its digits (at most 400 for a double) and every
  // literal of at most two passes over the picture.
  fuzz_check(out->length <= int32_t(values.size()) * (2 * int32_t(picture.size()) + 800),
             "output longer than the values can make");
  string_free(out);
  string_free(p);
  return 0;
}
