// Numeric items of the input and data statements over arbitrary bytes. The scanner never takes
// a byte past the end, and its conversions agree with a reading of the bytes it took: exactly
// for plain integers, to the long double's precision for floating point.
#include <cmath>
#include <string>

#include "files/number_scan.h"
#include "fuzz_support.h"

namespace {

// Feeds the scanner from a string and records how far it read. The string is held by reference, so
// it must outlive the source; here it is the local in the test function, which lives for the whole
// run.
class BufferSource : public ByteSource {
 public:
  explicit BufferSource(const std::string& bytes) : bytes_(bytes) {}
  // The byte is cast to uint8_t so that 0xFF comes back as 255 and cannot be mistaken for -1,
  // which marks the end.
  int32_t peek() override { return at_ < bytes_.size() ? uint8_t(bytes_[at_]) : -1; }
  void take() override {
    fuzz_check(at_ < bytes_.size(), "took a byte past the end");
    ++at_;
  }
  // The prefix the scanner consumed. The checks below compare the item and its conversions against
  // exactly these bytes.
  std::string taken() const { return bytes_.substr(0, at_); }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

bool all_digits(const std::string& s, size_t from) {
  if (from >= s.size()) return false;
  for (size_t k = from; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  BufferSource source(bytes);
  const NumberItem item = number_scan(source);
  const std::string taken = source.taken();
  // An empty item may only have consumed bytes when they begin with '&'.
  fuzz_check(item.kind != NumberItem::kEmpty || taken.empty() || taken[0] == '&',
             "an empty item took bytes");
  fuzz_check(item.digits.empty() || item.digits[0] != '0', "leading zero kept");
  fuzz_check(all_digits(item.digits, 0) || item.digits.empty(), "digits are decimal");

  // Each conversion reports whether the item fits that kind, and all three run on every item.
  long double as_signed, as_unsigned, as_float;
  const bool signed_ok = number_convert(item, kNumberSigned, &as_signed);
  const bool unsigned_ok = number_convert(item, kNumberUnsigned, &as_unsigned);
  const bool float_ok = number_convert(item, kNumberFloat, &as_float);
  if (signed_ok) {
    // A value equal to its nearest integer has no fractional part.
    fuzz_check(as_signed == std::nearbyintl(as_signed), "signed value is whole");
    fuzz_check(as_signed >= -9223372036854775808.0L && as_signed <= 9223372036854775807.0L,
               "signed value in range");
  }
  if (unsigned_ok) {
    fuzz_check(as_unsigned >= 0 && as_unsigned <= 18446744073709551615.0L,
               "unsigned value in range");
  }

  if (item.kind != NumberItem::kDecimal) return 0;
  const size_t first = taken[0] == '+' || taken[0] == '-' ? 1 : 0;
  // At most 30 digits stay below 10^30, well inside unsigned __int128, so the exact accumulation
  // below cannot overflow.
  if (all_digits(taken, first) && taken.size() - first <= 30) {
    unsigned __int128 exact = 0;
    for (size_t k = first; k < taken.size(); ++k) exact = exact * 10 + unsigned(taken[k] - '0');
    const bool negative = taken[0] == '-';
    // A negative number may reach one past INT64_MAX. For "-9223372036854775808", exact is 2^63
    // and the limit is 2^63, so the signed conversion must succeed.
    const unsigned __int128 limit = static_cast<unsigned __int128>(INT64_MAX) + (negative ? 1 : 0);
    fuzz_check(signed_ok == (exact <= limit), "signed conversion fits exactly when it should");
    if (signed_ok) {
      const long double expected =
          negative ? -static_cast<long double>(exact) : static_cast<long double>(exact);
      fuzz_check(as_signed == expected, "signed conversion of " + taken);
    }
  }
  // strtold reads only 'e' as an exponent letter, so "1D3" becomes "1e3" before the reference is
  // read.
  std::string c_text = taken;
  for (char& c : c_text) {
    if (c == 'd' || c == 'D') c = 'e';
  }
  const long double reference = std::strtold(c_text.c_str(), nullptr);
  // Non-finite references and magnitudes below 1e-4000 are left out of the relative bound of
  // 1e-15.
  if (float_ok && std::isfinite(reference) && std::fabs(reference) > 1e-4000L) {
    fuzz_check(std::fabs(as_float - reference) <= std::fabs(reference) * 1e-15L,
               "floating conversion of " + taken);
  }
  return 0;
}
