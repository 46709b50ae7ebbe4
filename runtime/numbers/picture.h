// Picture formatting: numbers and strings placed into the fields of a picture string.
#pragma once
#include <cstdint>

#include "strings/string_store.h"

// A value brought into decimal digits: (the integer the digits spell) x 10^exponent.
struct DigitNumber {
  char digits[512];  // ASCII digits, no sign, no point
  int32_t count;
  int32_t exponent;
  bool negative;
};

// One numeric field as parsed from the picture.
struct PictureField {
  bool lead_plus;
  bool dollar;
  bool star_fill;
  int32_t integer_positions;  // before the point, commas included
  bool comma;
  bool point;
  int32_t fraction_positions;
  bool trailing_plus;
  bool trailing_minus;
  int32_t exponent_digits;  // 0, 2 or 3
  int32_t state;  // 0 nothing yet, 1 after "+", 2 integer positions, 3 after ".", 4 after "^"
};

// The number the next using_format call without a string value places; the entry points below
// fill it.
extern DigitNumber using_number;

// Each formats one value into the next field of the picture from position (0-based), appends
// the result to output and returns the position of the next field, or 0 once the picture has
// run out. With an error pending they return 0 and append nothing.
int32_t using_int64(StringDesc* picture, int64_t value, int32_t position, StringDesc* output);
int32_t using_uint64(StringDesc* picture, uint64_t value, int32_t position, StringDesc* output);
int32_t using_single(StringDesc* picture, float value, int32_t position, StringDesc* output);
int32_t using_double(StringDesc* picture, double value, int32_t position, StringDesc* output);
// Places value into the next string field, or using_number into the next numeric field when
// value is null.
int32_t using_format(StringDesc* picture, int32_t position, StringDesc* output, StringDesc* value);

// One value of a picture-formatted print statement.
struct UsingValue {
  enum class Kind : uint8_t { int64, uint64, single, double_, string };
  Kind kind;
  union {
    int64_t i;
    uint64_t u;
    float f;
    double d;
    StringDesc* s;
  };
  static UsingValue of_int64(int64_t v) {
    UsingValue x{Kind::int64, {}};
    x.i = v;
    return x;
  }
  static UsingValue of_uint64(uint64_t v) {
    UsingValue x{Kind::uint64, {}};
    x.u = v;
    return x;
  }
  static UsingValue of_single(float v) {
    UsingValue x{Kind::single, {}};
    x.f = v;
    return x;
  }
  static UsingValue of_double(double v) {
    UsingValue x{Kind::double_, {}};
    x.d = v;
    return x;
  }
  static UsingValue of_string(StringDesc* v) {
    UsingValue x{Kind::string, {}};
    x.s = v;
    return x;
  }
};

// Formats the values into the picture, each taking the next field, and appends them to output
// (a permanent string). Stops at the first error. Returns the final position.
int32_t using_values(StringDesc* picture, const UsingValue* values, int32_t count,
                     StringDesc* output);

// The picture-formatted print statement: formats the values, then prints the text at the cursor,
// ending the line when line_end is set. When an error became pending while formatting, the text
// gathered so far is still printed, without a line end, and the error stays pending.
void print_using(StringDesc* picture, const UsingValue* values, int32_t count, bool line_end);
