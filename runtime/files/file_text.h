// Text statements on files: printing with print zones, reading lines, items and numbers, and
// reading a number of characters from a file or the keyboard.
#pragma once
#include <cstdint>

struct StringDesc;

// The next byte of a stream: 0-255; -1 at the end of the file (byte 26 is met again by the next
// read); -2 after raising an error.
int32_t file_read_byte(int32_t stream);
// After a CR or LF: takes the other half of a CR LF or LF CR pair, or leaves the byte.
void file_skip_line_end(int32_t stream, int32_t end_byte);

// The text of one print item to file n, with the spaces after it and the line end.
void file_print(int32_t n, const StringDesc* text, bool space_after, bool to_next_zone,
                bool line_end);

// Reads the next line of file n, or its next comma-separated item, into target.
void file_line_input(int32_t n, StringDesc* target);
void file_input_string(int32_t n, StringDesc* target);
// One numeric item converted to a type of number_scan.h; 0 after an error.
long double file_input_number(int32_t n, int32_t type);

// count bytes from file n, or from the keyboard when no file is given; a new temporary string.
StringDesc* input_chars(int32_t count, int32_t n, bool file_given);
