// Colours, clearing, cursor placement and the print window of dest_image.
#pragma once
#include <cstdint>

// Flags of colour_set.
constexpr int32_t kColourFgGiven = 1;
constexpr int32_t kColourBgGiven = 2;
constexpr int32_t kColourBorderGiven = 4;
// Sets dest_image's foreground and background (palette indices, or 0xAARRGGBB on 32-bit
// images) for what is printed and cleared next.
void colour_set(uint32_t fg, uint32_t bg, int32_t reserved, int32_t flags);

// Flags of clear_screen.
constexpr int32_t kClearKindGiven = 1;
constexpr int32_t kClearColourGiven = 2;
// Clears dest_image (kind: 0 everything, 1 the graphics view, 2 the print window) in the
// background colour or the fill given; the cursor goes home.
void clear_screen(int32_t kind, uint32_t fill, int32_t flags);

// Flags of cursor_place.
constexpr int32_t kCursorRowGiven = 1;
constexpr int32_t kCursorColGiven = 2;
constexpr int32_t kCursorShownGiven = 4;
constexpr int32_t kCursorStartGiven = 8;
constexpr int32_t kCursorEndGiven = 16;
// Moves the text cursor (row and column, 1-based) and shows or hides it, with the scan lines
// it covers.
void cursor_place(int32_t row, int32_t col, int32_t shown, int32_t start_line, int32_t end_line,
                  int32_t flags);

// Where the next printed character goes: row and column, 1-based.
int32_t cursor_row_get();
int32_t cursor_col_get();

// Sets the rows of the print window; with given = 0 the whole screen.
void print_window_set(int32_t top, int32_t bottom, int32_t given);
