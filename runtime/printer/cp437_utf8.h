// Code page 437 bytes as UTF-8, for text that leaves the runtime as Unicode.
#pragma once
#include <cstdint>
#include <string>

// The Unicode character of a code page 437 byte: the glyphs of the control range (1-31, 127)
// included, byte 0 a space.
char32_t cp437_to_unicode(uint8_t byte);

// Appends the UTF-8 form of a code page 437 byte.
void cp437_append_utf8(std::string& out, uint8_t byte);
