// Parsing a numeric picture field and formatting a decimal number into it.
#include "numbers/picture_field.h"

#include <cstring>

namespace {

bool starts_with(const uint8_t* at, int32_t left, const char* text) {
  const int32_t n = int32_t(std::strlen(text));
  return left >= n && std::memcmp(at, text, size_t(n)) == 0;
}

// Reads the digits of a number from the left, one at a time; "0" once they run out.
struct DigitReader {
  const DigitNumber& number;
  int32_t used = 0;
  // Past the last digit next pads with '0', while peek gives 0, which is below '5', so no rounding
  // follows.
  char next() { return used < number.count ? number.digits[used++] : '0'; }
  // The first digit not yet printed, or 0 when none is left.
  char peek() const { return used < number.count ? number.digits[used] : 0; }
};

// Adds 1 to the last of the first used digits, carrying left through "9"s; the digits after
// them are dropped. A carry out of the first digit makes a new leading "1".
void round_up_at(DigitNumber& number, int32_t used) {
  // Digits "999" with exponent -1 (99.9) cut after 2: the nines become "00", the carry makes
  // "100", and the exponent grows by 3 - 2 to 0, giving 100.
  const int32_t old_count = number.count;
  int32_t k = used - 1;
  while (k >= 0 && number.digits[k] == '9') number.digits[k--] = '0';
  if (k >= 0) {
    number.digits[k] += 1;
    number.count = used;
  } else {
    std::memmove(number.digits + 1, number.digits, size_t(used));
    number.digits[0] = '1';
    number.count = used + 1;
  }
  number.exponent += old_count - used;
}

int32_t decimal_width(int32_t magnitude) {
  int32_t width = 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++width;
  }
  return width;
}

// One formatting pass. Returns false, with nothing appended, when the pass cut the digits at
// a digit of 5 or more and rounding is still allowed: the caller rounds and formats again.
bool format_pass(const PictureField& field, DigitNumber& number, char letter, bool may_round,
                 std::string& out) {
  int32_t b = field.integer_positions;
  int32_t a = field.fraction_positions;
  int32_t x = field.exponent_digits;
  bool point = field.point;
  const bool sign_elsewhere = field.lead_plus || field.trailing_plus || field.trailing_minus;
  const bool negative = number.negative;
  bool in_field_sign = false;
  bool zero_in_sign_position = false;
  bool overflow = false;
  int32_t total = 0;

  // Fixed form: a negative value with no sign elsewhere takes an integer position for its '-'.
  // With commas, total keeps the full width and every fourth position is a comma, so 7 positions
  // hold 6 digits, as in "123,456".
  if (x == 0) {
    if (negative && !sign_elsewhere) {
      b -= 1;
      in_field_sign = true;
    }
    if (field.comma) {
      total = b;
      b -= b / 4;
    }
  } else if (!sign_elsewhere) {
    b -= 1;
    if (b == -1) {
      a -= 1;
      b = 0;
      if (a == 0) {
        point = false;
        b = 1;
      }
    }
    in_field_sign = true;
  }

  // Digits before the point: 123 from integer text has 3; 0.05 from take_scientific has 256 digits
  // and exponent -257, giving -1.
  int32_t integer_digits = number.count + number.exponent;
  // A zero in a field without integer positions has no integer digit.
  if (b == 0 && integer_digits == 1 && number.digits[0] == '0') integer_digits = 0;

  int32_t e = 0;
  if (x == 0) {
    // Too many integer digits widen the field and mark overflow, which prints a leading '%'.
    if (b < integer_digits) {
      b = integer_digits;
      overflow = true;
      if (field.comma) total = b + (b - 1) / 3;
    }
  } else {
    // A positive value with no integer positions left uses its sign position as a digit; when
    // fraction positions follow, the position stays a sign slot and prints '0'.
    if (in_field_sign && !negative && b <= 0) {
      b += 1;
      in_field_sign = false;
      if (b == 1 && a > 0) {
        b = 0;
        in_field_sign = true;
        zero_in_sign_position = true;
      }
    }
    if (b == 0 && a == 0) {
      overflow = true;
      b = 1;
    }
    // e leaves b digits before the point: 12345 with b = 2 gives e = 4 - 1 = 3, printed as
    // 12.345...E+03.
    e = (integer_digits - 1) - (b - 1);
    const int32_t needed = decimal_width(e < 0 ? -e : e);
    if (needed > x) {
      overflow = true;
      x = needed;
    }
  }

  std::string text;
  if (overflow) text += '%';
  if (field.lead_plus) text += negative ? '-' : '+';

  DigitReader reader{number};
  int32_t zeros_left = 0;
  if (x == 0) {
    if (!field.comma) total = b;
    int32_t i = integer_digits;
    // A negative digit count is the number of zeros between the point and the first digit: 0.05
    // has one, so ".##" prints ".05".
    if (i < 0) zeros_left = -i;
    if (field.comma) i = i + (i - 1) / 3;
    if (i < 0) i = 0;
    int32_t fill = total - i;
    // A value without integer digits gets a '0' before the point when the width has room for it;
    // the sign and '$' follow the fill, next to the digits.
    const bool zero_before_point = i == 0 && fill > 0;
    if (zero_before_point) fill -= 1;
    if (fill > 0) text.append(size_t(fill), field.star_fill ? '*' : ' ');
    if (in_field_sign) text += '-';
    if (field.dollar) text += '$';
    if (zero_before_point) text += '0';
    for (int32_t k = 0; k < i; ++k) {
      text += field.comma && (i - k) % 4 == 0 ? ',' : reader.next();
    }
    if (point) text += '.';
    for (int32_t k = 0; k < a; ++k) {
      if (zeros_left > 0) {
        text += '0';
        --zeros_left;
      } else {
        text += reader.next();
      }
    }
  } else {
    if (field.dollar) text += '$';
    if (in_field_sign) text += zero_in_sign_position ? '0' : negative ? '-' : ' ';
    for (int32_t k = 0; k < b; ++k) text += reader.next();
    if (point) text += '.';
    for (int32_t k = 0; k < a; ++k) text += reader.next();
    text += letter;
    text += e < 0 ? '-' : '+';
    const std::string magnitude = std::to_string(e < 0 ? -e : e);
    text.append(size_t(x) - magnitude.size(), '0');
    text += magnitude;
  }

  // Leading zeros still unprinted mean the cut falls before the first digit: nothing to round.
  if (may_round && zeros_left == 0 && reader.peek() >= '5') {
    round_up_at(number, reader.used);
    return false;
  }

  if (field.trailing_plus) text += negative ? '-' : '+';
  if (field.trailing_minus) text += negative ? '-' : ' ';
  out += text;
  return true;
}

}  // namespace

int32_t picture_field_parse(const uint8_t* picture, int32_t length, int32_t position,
                            PictureField& field) {
  // field.state tracks how far the field has got; the return is the index of the first byte not in
  // the field.
  field = PictureField{};
  int32_t i = position;
  while (i < length) {
    const uint8_t ch = picture[i];
    const uint8_t* at = picture + i;
    const int32_t left = length - i;
    const int32_t state = field.state;
    // A trailing + or - ends the field, but only once a digit position or a point has been read.
    if (state >= 2 && (ch == '+' || ch == '-')) {
      (ch == '+' ? field.trailing_plus : field.trailing_minus) = true;
      return i + 1;
    }
    if (state == 2 || state == 3) {
      // Five carets are tried first, so "^^^^^" gives three exponent digits rather than two and a
      // stray caret.
      if (starts_with(at, left, "^^^^^")) {
        field.exponent_digits = 3;
        field.state = 4;
        i += 5;
        continue;
      }
      if (starts_with(at, left, "^^^^")) {
        field.exponent_digits = 2;
        field.state = 4;
        i += 4;
        continue;
      }
    }
    if (state == 3 && ch == '#') {
      field.fraction_positions += 1;
      i += 1;
      continue;
    }
    if (state == 2 && ch == ',') {
      field.comma = true;
      field.integer_positions += 1;
      i += 1;
      continue;
    }
    if (state <= 2 && ch == '#') {
      field.integer_positions += 1;
      field.state = 2;
      i += 1;
      continue;
    }
    // A point may open the field: ".##" has no integer positions.
    if (state <= 2 && ch == '.') {
      field.point = true;
      field.state = 3;
      i += 1;
      continue;
    }
    if (state <= 1) {
      // "**$" is tried before "**"; the markers count as integer positions, 2 for "**" and "**$"
      // and 1 for "$$".
      if (starts_with(at, left, "**$")) {
        field.star_fill = field.dollar = true;
        field.integer_positions = 2;
        field.state = 2;
        i += 3;
        continue;
      }
      if (starts_with(at, left, "**")) {
        field.star_fill = true;
        field.integer_positions = 2;
        field.state = 2;
        i += 2;
        continue;
      }
      if (starts_with(at, left, "$$")) {
        field.dollar = true;
        field.integer_positions = 1;
        field.state = 2;
        i += 2;
        continue;
      }
    }
    if (state == 0 && ch == '+') {
      field.lead_plus = true;
      field.state = 1;
      i += 1;
      continue;
    }
    break;
  }
  return i;
}

bool picture_field_is_numeric(const PictureField& field) {
  // A lone "+" or "." leaves no positions, so the caller copies it as a literal.
  return field.state >= 2 && (field.integer_positions > 0 || field.fraction_positions > 0);
}

void picture_field_format(const PictureField& field, DigitNumber& number, char letter,
                          std::string& out) {
  // The second pass may not round again; rounding can add an integer digit, 99.9 becoming 100,
  // which changes the layout.
  if (!format_pass(field, number, letter, true, out))
    format_pass(field, number, letter, false, out);
}
