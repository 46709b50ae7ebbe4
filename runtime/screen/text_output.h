// Printing at the text cursor: control characters, wrapping, deferred wrap and scrolling.
#pragma once
#include <cstdint>

struct Image;
struct StringDesc;

// Prints the text's bytes at the cursor of dest_image; line_end != 0 ends with a line break.
// The string is neither kept nor released.
void print_string(const StringDesc* text, int32_t line_end);
// The same for a plain byte range.
void print_bytes(const uint8_t* text, int32_t length, int32_t line_end);
// Starts a new line first when the text would not fit on the rest of the current line.
void print_fit_check(const StringDesc* text);
void print_fit_check_length(int32_t length);
// Cursor to column 1 of the next row, scrolling the print window at its bottom.
void new_line();
// Draws one character at the cursor; the cursor does not move.
void put_char(uint32_t code);

// ---- Console images ----
// An image with to_console set stands for the process's terminal: its prints, line breaks and
// fit checks go to the function the console layer registers at start-up (it lies above this
// one) and never touch the image's cells. line_end as for print_bytes; a line break alone comes
// as an empty text with line_end 1.
using ConsolePrintHook = void (*)(Image* image, const uint8_t* text, int32_t length,
                                  int32_t line_end);
void console_print_hook_set(ConsolePrintHook hook);
