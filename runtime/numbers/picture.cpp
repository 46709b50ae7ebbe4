// Picture formatting: the walk over the picture's fields and literals, and its entry points.
#include "numbers/picture.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "errors/errors.h"
#include "numbers/picture_field.h"
#include "strings/string_ops.h"

// Filled by the entry points below and read by using_format for a numeric field, so a numeric
// field formats whatever number was stored last.
DigitNumber using_number;

namespace {

// "D" while a double is formatted, "E" otherwise.
char exponent_letter = 'E';

// Concatenates the bytes onto output and stores the result back with string_assign; empty text
// leaves output alone.
void append(StringDesc* output, const std::string& bytes) {
  if (bytes.empty()) return;
  string_assign(output,
                string_concat(output, string_literal(bytes.data(), uint32_t(bytes.size()))));
}

// Width of the string field at position: -1 for "&" (the whole string), 0 when there is none.
int32_t string_field_width(const uint8_t* picture, int32_t length, int32_t position) {
  const uint8_t ch = picture[position];
  if (ch == '&') return -1;
  if (ch == '!') return 1;
  if (ch != '\\') return 0;
  for (int32_t i = position + 1; i < length; ++i) {
    if (picture[i] == '\\') return i - position + 1;
    if (picture[i] != ' ') return 0;
  }
  return 0;
}

// A negative width places the whole string; otherwise it is cut or padded with spaces: "abc" gives
// "ab" in width 2 and "abc " in width 4.
void place_string(const StringDesc* value, int32_t width, std::string& out) {
  const char* text = reinterpret_cast<const char*>(value->text);
  if (width < 0) {
    out.append(text, size_t(value->length));
    return;
  }
  const int32_t taken = value->length < width ? value->length : width;
  out.append(text, size_t(taken));
  out.append(size_t(width - taken), ' ');
}

// Brings a "% .255E" rendering into using_number: every digit of the stored binary value.
bool take_scientific(double value) {
  // r[0] is the sign or a space; 255 decimals give 256 digits, each after the point lowering the
  // exponent by one, so 0.5 gives "5" and 255 zeros with exponent -256. Infinities and NaN have no
  // point after the sign and give false.
  char r[320];
  std::snprintf(r, sizeof r, "% .255E", value);
  DigitNumber& n = using_number;
  n.negative = r[0] == '-';
  n.count = 0;
  n.exponent = 0;
  int32_t i = 1;
  while (std::isdigit(static_cast<unsigned char>(r[i]))) n.digits[n.count++] = r[i++];
  if (r[i] != '.') return false;
  ++i;
  while (std::isdigit(static_cast<unsigned char>(r[i]))) {
    n.digits[n.count++] = r[i++];
    n.exponent -= 1;
  }
  if (r[i] != 'E') return false;
  ++i;
  const bool exponent_negative = r[i] == '-';
  if (r[i] == '+' || r[i] == '-') ++i;
  if (!std::isdigit(static_cast<unsigned char>(r[i]))) return false;
  int32_t e = 0;
  while (std::isdigit(static_cast<unsigned char>(r[i]))) e = e * 10 + (r[i++] - '0');
  n.exponent += exponent_negative ? -e : e;
  return true;
}

void take_integer_text(const char* text, int32_t length, bool negative) {
  DigitNumber& n = using_number;
  n.negative = negative;
  n.count = length;
  std::memcpy(n.digits, text, size_t(length));
  n.exponent = 0;
}

}  // namespace

int32_t using_format(StringDesc* picture, int32_t position, StringDesc* output, StringDesc* value) {
  if (error_is_pending()) return 0;
  enum class Kind { number, string, consumed };
  Kind kind = value ? Kind::string : Kind::number;
  const uint8_t* p = picture->text;
  const int32_t length = picture->length;
  if (position < 0 || position >= length) position = 0;
  // Reaching the end of the picture a second time without a field means it has none.
  bool from_start = position == 0;
  int32_t pos = position;
  std::string gathered;
  // Both exits first flush the literals gathered so far into output, so text before a failing
  // field is kept.
  auto fail = [&](int32_t code) {
    append(output, gathered);
    raise_error(code);
    return 0;
  };
  auto done = [&](int32_t next) {
    append(output, gathered);
    return next;
  };
  for (;;) {
    // After a value has been placed, 0 tells the next call to start over; otherwise the picture is
    // searched again from its start, and a second wrap means it has no field, error 5.
    if (pos >= length) {
      pos = 0;
      if (kind == Kind::consumed) return done(0);
      if (from_start) return fail(5);
      from_start = true;
      continue;
    }
    PictureField field;
    const int32_t end = picture_field_parse(p, length, pos, field);
    // Once the value is placed, the next field ends the call and its position is returned, so
    // literals after a field go out with that field's value; a field of the wrong kind raises 13.
    if (picture_field_is_numeric(field)) {
      if (kind == Kind::consumed) return done(pos);
      if (kind == Kind::string) return fail(13);
      picture_field_format(field, using_number, exponent_letter, gathered);
      kind = Kind::consumed;
      pos = end;
      continue;
    }
    const int32_t width = string_field_width(p, length, pos);
    if (width != 0) {
      if (kind == Kind::consumed) return done(pos);
      if (kind == Kind::number) return fail(13);
      place_string(value, width, gathered);
      kind = Kind::consumed;
      pos += width < 0 ? 1 : width;
      continue;
    }
    // An underscore makes the next character a literal even when it would start a field; an
    // underscore at the very end is copied itself.
    if (p[pos] == '_' && pos + 1 < length) ++pos;
    gathered += char(p[pos]);
    ++pos;
  }
}

int32_t using_int64(StringDesc* picture, int64_t value, int32_t position, StringDesc* output) {
  if (error_is_pending()) return 0;
  char r[32];
  // The space flag leaves the sign or a space at r[0], so the digits start at r + 1.
  const int32_t length = std::snprintf(r, sizeof r, "% " PRId64, value);
  take_integer_text(r + 1, length - 1, r[0] == '-');
  return using_format(picture, position, output, nullptr);
}

int32_t using_uint64(StringDesc* picture, uint64_t value, int32_t position, StringDesc* output) {
  if (error_is_pending()) return 0;
  char r[32];
  const int32_t length = std::snprintf(r, sizeof r, "%" PRIu64, value);
  take_integer_text(r, length, false);
  return using_format(picture, position, output, nullptr);
}

int32_t using_single(StringDesc* picture, float value, int32_t position, StringDesc* output) {
  if (error_is_pending()) return 0;
  // The float is widened to double exactly, so its digits are those of its stored binary value.
  if (!take_scientific(value)) {
    raise_error(5);
    return 0;
  }
  return using_format(picture, position, output, nullptr);
}

int32_t using_double(StringDesc* picture, double value, int32_t position, StringDesc* output) {
  if (error_is_pending()) return 0;
  if (!take_scientific(value)) {
    raise_error(5);
    return 0;
  }
  // The letter is D only during this call and is set back to E afterwards, also when formatting
  // raised an error.
  exponent_letter = 'D';
  const int32_t next = using_format(picture, position, output, nullptr);
  exponent_letter = 'E';
  return next;
}

int32_t using_values(StringDesc* picture, const UsingValue* values, int32_t count,
                     StringDesc* output) {
  int32_t position = 0;
  // Each value starts where the previous one stopped; the first starts at position 0.
  for (int32_t k = 0; k < count && !error_is_pending(); ++k) {
    const UsingValue& v = values[k];
    switch (v.kind) {
      case UsingValue::Kind::int64:
        position = using_int64(picture, v.i, position, output);
        break;
      case UsingValue::Kind::uint64:
        position = using_uint64(picture, v.u, position, output);
        break;
      case UsingValue::Kind::single:
        position = using_single(picture, v.f, position, output);
        break;
      case UsingValue::Kind::double_:
        position = using_double(picture, v.d, position, output);
        break;
      case UsingValue::Kind::string:
        position = using_format(picture, position, output, v.s);
        break;
    }
  }
  return position;
}
