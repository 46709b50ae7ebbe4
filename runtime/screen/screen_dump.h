// Pages as text, for debugging and test failure messages.
#pragma once
#include <cstdint>
#include <string>

struct Image;

// The characters of one text row (1-based). For a graphics image each glyph cell is matched
// against the image's font: a cell of one colour reads as a space, a cell that matches no glyph
// as '?'.
std::string screen_row_text(const Image* image, int32_t row);
// Every row, numbered: " 1|text...|".
std::string screen_dump(const Image* image);
