// What is printed to the console: code page 437 text as UTF-8 on standard output, colours as
// ANSI SGR sequences on a terminal only, held in a block buffer between writes.
#pragma once
#include <cstddef>
#include <cstdint>

struct Image;

// The print hook of console images: the text's bytes with the control characters of printing
// (bell, tab, line breaks, home, clear, cursor moves), then a line break when line_end != 0.
void console_print(Image* image, const uint8_t* text, int32_t length, int32_t line_end);

// Writes what the buffer holds. Standard output that is gone drops it (see console_write_failed).
void console_flush();
// Bytes written as they are (escape sequences, the end prompt), after the buffered text.
void console_write_raw(const char* bytes, size_t length);

// Column of the next character on the terminal's line, 1-based.
int64_t console_column();
// The terminal echoed a line end of its own (a line typed at the keyboard).
void console_column_reset();
void console_column_set(int64_t column);
// True when standard output is a terminal (colours and cursor sequences are written).
bool console_output_is_terminal();
// True once standard output refused a write (a closed pipe).
bool console_output_broken();

// Exit hook: the buffer written and the terminal's own colours back.
void console_output_finish();
// Forgets the output's state: the next print looks at standard output afresh (tests).
void console_output_reset();
