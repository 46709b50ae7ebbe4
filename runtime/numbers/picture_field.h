// Numeric fields of a picture: parsing one, and formatting a DigitNumber into it.
#pragma once
#include <cstdint>
#include <string>

#include "numbers/picture.h"

// Parses the numeric field that starts at position; returns the position just after it. The
// field is numeric when state >= 2 and it has an integer or fraction position.
int32_t picture_field_parse(const uint8_t* picture, int32_t length, int32_t position,
                            PictureField& field);
bool picture_field_is_numeric(const PictureField& field);

// Appends number formatted into field to out, rounding number's digits once (half up) where
// the field cuts them off. letter is the exponent letter, "E" or "D".
void picture_field_format(const PictureField& field, DigitNumber& number, char letter,
                          std::string& out);
