// Scanning and exact conversion of numeric items.
#include "files/number_scan.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// At most this many significant digits are kept. Integer digits beyond the cap raise the exponent
// instead, and fraction digits beyond it are dropped without rounding.
constexpr size_t kSignificantDigits = 256;
// The exponent reads at most 18 digits, so e stays below 10^18 and cannot overflow; any further
// digits stay in the source.
constexpr int kExponentDigits = 18;

bool is_digit(int32_t c) {
  return c >= '0' && c <= '9';
}

int32_t hex_digit(int32_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Sets kRadix even before any digit, so "&H" alone converts to 0. A digit at or above the base
// ends the item, so '8' stops an octal one.
void scan_radix(ByteSource& source, NumberItem* item, int bits) {
  item->kind = NumberItem::kRadix;
  const int32_t base = 1 << bits;
  int significant = 0;
  for (;;) {
    const int32_t d = hex_digit(source.peek());
    if (d < 0 || d >= base) return;
    source.take();
    if (bits == 4) {
      // At most sixteen hexadecimal digits; leading zeros do not count.
      if (significant > 0 || d != 0) ++significant;
      if (significant > 16) item->radix_overflow = true;
    } else if (item->radix_value >> (64 - bits) != 0) {
      item->radix_overflow = true;
    }
    item->radix_value = (item->radix_value << bits) | uint64_t(d);
  }
}

// Example "-0012.50e3": the leading zeros are skipped and the digits become "1250" with exponent
// -2. The e3 then raises the exponent to 1, which gives 1250 x 10^1 = 12500, negative. A lone sign
// still counts as a decimal item worth 0.
void scan_decimal(ByteSource& source, NumberItem* item) {
  int32_t c = source.peek();
  if (c == '+' || c == '-') {
    item->kind = NumberItem::kDecimal;
    item->negative = c == '-';
    source.take();
    c = source.peek();
  }
  for (; is_digit(c); c = source.peek()) {
    item->kind = NumberItem::kDecimal;
    source.take();
    if (item->digits.empty() && c == '0') continue;
    if (item->digits.size() < kSignificantDigits) {
      item->digits.push_back(char(c));
    } else {
      ++item->exponent;
    }
  }
  if (c == '.') {
    item->kind = NumberItem::kDecimal;
    source.take();
    for (c = source.peek(); is_digit(c); c = source.peek()) {
      source.take();
      // Zeros before the first significant digit only lower the exponent: ".005" gives digits "5"
      // and exponent -3.
      if (item->digits.empty() && c == '0') {
        --item->exponent;
      } else if (item->digits.size() < kSignificantDigits) {
        item->digits.push_back(char(c));
        --item->exponent;
      }
    }
  }
  // Nothing numeric was read, so a following 'E' is left in the source.
  if (item->kind != NumberItem::kDecimal) return;
  if (c == 'D' || c == 'd' || c == 'E' || c == 'e') {
    source.take();
    c = source.peek();
    bool negative = false;
    if (c == '+' || c == '-') {
      negative = c == '-';
      source.take();
      c = source.peek();
    }
    int64_t e = 0;
    for (int n = 0; n < kExponentDigits && is_digit(c); ++n, c = source.peek()) {
      source.take();
      e = e * 10 + (c - '0');
    }
    item->exponent += negative ? -e : e;
  }
}

// The magnitude rounded to an integer, halves to even; false beyond 20 digits.
bool rounded_magnitude(const NumberItem& item, unsigned __int128* out) {
  const int64_t length = int64_t(item.digits.size());
  // Counts the digits before the point: "1250" with exponent -2 has 2, which is 12.50.
  const int64_t integer_digits = length + item.exponent;
  if (length == 0 || integer_digits <= 0) {
    // Below 1: only a value above one half (or exactly a half, which rounds to even 0) counts.
    bool above_half = false;
    // Only values of the form 0.d... can round up; anything below 0.1 gives 0. For example 0.5
    // gives 0 (even) and 0.51 gives 1.
    if (length > 0 && integer_digits == 0) {
      const char first = item.digits[0];
      above_half = first > '5' ||
                   (first == '5' && item.digits.find_first_not_of('0', 1) != std::string::npos);
    }
    *out = above_half ? 1 : 0;
    return true;
  }
  // Magnitudes of 21 or more integer digits exceed every 64-bit range. Twenty digits fit easily in
  // 128 bits, and the callers check the limit.
  if (integer_digits > 20) return false;
  unsigned __int128 v = 0;
  for (int64_t k = 0; k < integer_digits; ++k) {
    // When the exponent is positive, digits past the stored ones are zeros: "12" with exponent 3
    // gives 12000.
    v = v * 10 + (k < length ? unsigned(item.digits[size_t(k)] - '0') : 0u);
  }
  if (integer_digits < length) {
    const char first = item.digits[size_t(integer_digits)];
    const bool rest =
        item.digits.find_first_not_of('0', size_t(integer_digits) + 1) != std::string::npos;
    // 12.5 stays 12, 13.5 becomes 14, and 12.51 becomes 13.
    if (first > '5' || (first == '5' && (rest || (v & 1) != 0))) ++v;
  }
  *out = v;
  return true;
}

}  // namespace

NumberItem number_scan(ByteSource& source) {
  NumberItem item;
  // After "&", any letter other than H or O gives an empty item with only the "&" taken.
  if (source.peek() == '&') {
    source.take();
    const int32_t letter = source.peek();
    if (letter == 'H' || letter == 'h') {
      source.take();
      scan_radix(source, &item, 4);
    } else if (letter == 'O' || letter == 'o') {
      source.take();
      scan_radix(source, &item, 3);
    }
    return item;
  }
  scan_decimal(source, &item);
  return item;
}

bool number_convert(const NumberItem& item, int32_t type, long double* value) {
  *value = 0;
  switch (item.kind) {
    case NumberItem::kEmpty:
      return true;
    case NumberItem::kRadix:
      if (item.radix_overflow) return false;
      // The 64 bits are taken as two's complement, so "&HFFFFFFFFFFFFFFFF" converts to -1.
      if (type == kNumberSigned) {
        *value = static_cast<long double>(static_cast<int64_t>(item.radix_value));
      } else {
        *value = static_cast<long double>(item.radix_value);
      }
      return true;
    case NumberItem::kDecimal:
      break;
  }
  if (type == kNumberFloat) {
    if (item.digits.empty()) return true;
    // strtold rounds the text once. Digits "125" with exponent -1 become "0.125e2", which is 12.5.
    // Only an infinite result counts as not fitting.
    const std::string text =
        "0." + item.digits + "e" + std::to_string(item.exponent + int64_t(item.digits.size()));
    errno = 0;
    long double v = std::strtold(text.c_str(), nullptr);
    if (std::isinf(v)) return false;
    *value = item.negative ? -v : v;
    return true;
  }
  unsigned __int128 magnitude;
  if (!rounded_magnitude(item, &magnitude)) return false;
  if (type == kNumberUnsigned) {
    // "-0.4" rounds to magnitude 0 and is accepted as unsigned 0.
    if (item.negative && magnitude != 0) return false;
    if (magnitude > UINT64_MAX) return false;
    *value = static_cast<long double>(static_cast<uint64_t>(magnitude));
    return true;
  }
  // The limit for a negative value is 2^63, so INT64_MIN fits. It is produced directly because its
  // magnitude has no int64 form.
  const unsigned __int128 limit =
      static_cast<unsigned __int128>(INT64_MAX) + (item.negative ? 1 : 0);
  if (magnitude > limit) return false;
  if (item.negative) {
    *value = magnitude == limit ? static_cast<long double>(INT64_MIN)
                                : -static_cast<long double>(static_cast<int64_t>(magnitude));
  } else {
    *value = static_cast<long double>(static_cast<int64_t>(magnitude));
  }
  return true;
}
