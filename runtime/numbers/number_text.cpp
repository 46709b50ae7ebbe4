// Number-to-text conversions of integers, singles and doubles.
#include "numbers/number_text.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "errors/errors.h"

namespace {

StringDesc* temp_from(const char* text, int32_t length) {
  StringDesc* s = string_new(uint32_t(length), true);
  std::memcpy(s->text, text, size_t(length));
  return s;
}

// The space flag writes a space before values that are not negative and "-" before negative ones:
// 5 gives " 5", -5 gives "-5".
StringDesc* temp_signed(int64_t value) {
  if (error_is_pending()) return string_new(0, true);
  char buffer[32];
  return temp_from(buffer, std::snprintf(buffer, sizeof buffer, "% " PRId64, value));
}

// Unsigned values have no sign, so the space is written literally: 7 gives " 7".
StringDesc* temp_unsigned(uint64_t value) {
  if (error_is_pending()) return string_new(0, true);
  char buffer[32];
  return temp_from(buffer, std::snprintf(buffer, sizeof buffer, " %" PRIu64, value));
}

// Renders value with "% .{digits-1}E" and widens a two-digit exponent to three digits, so the
// result is sign, digit, point, digits - 1 digits, "E", exponent sign, three exponent digits.
void render_exponent(double value, int digits, char* out) {
  std::snprintf(out, 40, "% .*E", digits - 1, value);
  // e_at is the index of the E, after the sign, the first digit, the point and digits - 1 more
  // digits; two past it is the first exponent digit. For 7 digits " 1.234568E+07" becomes "
  // 1.234568E+007", the move carrying the terminating zero.
  const int e_at = digits + 2;
  if (std::strlen(out + e_at + 2) == 2) {
    std::memmove(out + e_at + 3, out + e_at + 2, 3);
    out[e_at + 2] = '0';
  }
}

// Shared method of the single and double renderings: digits is 7 or 16, letter "E" or "D".
int32_t render_number(double value, int digits, char letter, char* out) {
  if (!std::isfinite(value)) return std::snprintf(out, kRenderSize, "% E", value);
  char r[48];
  render_exponent(value, digits, r);
  // The exponent is taken from the 15-digit rendering because its rounding can carry: 1 - 2^-53
  // renders as "9.999999999999999E-001" and becomes "1.000000000000000E+000".
  if (digits == 16 && r[17] == '9') {
    // A 16th digit of 9 is noise of the binary value: use 15 digits and a 0 instead.
    char shorter[48];
    render_exponent(value, 15, shorter);
    std::memcpy(r, shorter, 17);
    r[17] = '0';
    std::memcpy(r + 18, shorter + 17, 6);
  }
  const int last = digits + 1;  // position of the last digit
  int significant = digits;
  // Trailing zero digits are taken off the count, stepping over the point at index 2: 0.5 at 7
  // digits is " 5.000000E-001", leaving 1. A zero value has only zero digits and reaches 0.
  for (int p = last; p >= 1 && (p == 2 || r[p] == '0'); --p) {
    if (p != 2) --significant;
  }
  if (significant == 0) {
    std::memcpy(out, " 0", 3);
    return 2;
  }
  const int e = std::atoi(r + last + 2);
  const int fixed_limit = digits == 7 ? -8 : -17;
  // 0.5 has e = -1 and 1 significant digit, and -2 >= -8, so it is fixed with 1 - (-1) - 1 = 1
  // decimal; 12345678 as a single has e = 7 > 6 and takes exponent form.
  if (e <= digits - 1 && e - significant >= fixed_limit) {
    int decimals = significant - e - 1;
    if (decimals < 0) decimals = 0;
    int length = std::snprintf(out, kRenderSize, "% .*f", decimals, value);
    // Drops the zero before the point of a magnitude below 1, " 0.5" becoming " .5"; the move
    // carries the terminating zero.
    if (out[1] == '0' && length > 2) {
      std::memmove(out + 1, out + 2, size_t(length - 1));
      --length;
    }
    return length;
  }
  int length = 0;
  out[length++] = r[0];
  out[length++] = r[1];
  if (significant > 1) {
    out[length++] = '.';
    std::memcpy(out + length, r + 3, size_t(significant - 1));
    length += significant - 1;
  }
  out[length++] = letter;
  out[length++] = r[last + 2];
  const int magnitude = std::abs(e);
  // An exponent below 100 skips the padded leading zero: "+007" gives "+07".
  const bool three = magnitude >= 100;
  std::memcpy(out + length, r + last + (three ? 3 : 4), three ? 3 : 2);
  length += three ? 3 : 2;
  out[length] = 0;
  return length;
}

}  // namespace

StringDesc* number_text(int8_t value) {
  return temp_signed(value);
}
StringDesc* number_text(int16_t value) {
  return temp_signed(value);
}
StringDesc* number_text(int32_t value) {
  return temp_signed(value);
}
StringDesc* number_text(int64_t value) {
  return temp_signed(value);
}
StringDesc* number_text(uint8_t value) {
  return temp_unsigned(value);
}
StringDesc* number_text(uint16_t value) {
  return temp_unsigned(value);
}
StringDesc* number_text(uint32_t value) {
  return temp_unsigned(value);
}
StringDesc* number_text(uint64_t value) {
  return temp_unsigned(value);
}

int32_t single_text_render(float value, char* out) {
  return render_number(value, 7, 'E', out);
}
int32_t double_text_render(double value, char* out) {
  return render_number(value, 16, 'D', out);
}

StringDesc* single_text(float value) {
  if (error_is_pending()) return string_new(0, true);
  char buffer[kRenderSize];
  return temp_from(buffer, single_text_render(value, buffer));
}

StringDesc* double_text(double value) {
  if (error_is_pending()) return string_new(0, true);
  char buffer[kRenderSize];
  return temp_from(buffer, double_text_render(value, buffer));
}
