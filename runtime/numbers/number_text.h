// Number-to-text conversions: the text a number has when it is printed or joined to a string.
#pragma once
#include <cstdint>

#include "strings/string_store.h"

// Integers: a space before values that are not negative, "-" before negative ones. The value is
// narrowed to the width of the overload chosen. Each result is a new temporary string.
StringDesc* number_text(int8_t value);
StringDesc* number_text(int16_t value);
StringDesc* number_text(int32_t value);
StringDesc* number_text(int64_t value);
StringDesc* number_text(uint8_t value);
StringDesc* number_text(uint16_t value);
StringDesc* number_text(uint32_t value);
StringDesc* number_text(uint64_t value);

// Up to 7 significant digits, fixed or exponent form ("E"): 0.5 gives " .5", 12345678 gives
// " 1.234568E+07".
StringDesc* single_text(float value);
// Up to 16 significant digits, fixed or exponent form ("D").
StringDesc* double_text(double value);

// The same renderings into a caller's buffer of kRenderSize bytes; they return the length.
// Infinities and not-a-number render as " INF", "-INF", " NAN".
constexpr int kRenderSize = 64;
int32_t single_text_render(float value, char* out);
int32_t double_text_render(double value, char* out);
