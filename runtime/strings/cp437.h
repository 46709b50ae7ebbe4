// Code page 437, the program's character set, and UTF-8, the terminal's.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The character of a byte's glyph: printable ASCII as itself, 1-31 and 127 as the symbols
// their glyphs show, 128-255 as the code page's letters, lines and signs; byte 0 draws nothing
// and is a space.
char32_t cp437_to_unicode(uint8_t byte);

// The UTF-8 bytes of one glyph (1 to 3).
struct Utf8Char {
  uint8_t length;
  uint8_t bytes[3];
};

// The glyph of every byte in UTF-8: printable ASCII as itself, 1-31 and 127 as the symbols
// their glyphs show, 128-255 as the code page's letters, lines and signs.
extern const std::array<Utf8Char, 256> kCp437Utf8;

// The byte whose glyph is the code point: ASCII code points as themselves, characters drawn by
// the same glyph as another (Greek beta and mu, the Ohm sign) by that glyph's byte, -1 for a
// code point the code page lacks.
int32_t cp437_byte_of(uint32_t code_point);

// UTF-8 text as code page 437 bytes: a character the code page has becomes its byte, one it
// lacks '?'; a byte that starts no well-formed sequence is kept as it is (text that already is
// code page 437).
void cp437_from_utf8(const uint8_t* data, size_t length, std::string* out);
