// Operations on images by handle (negated slot) or page number, and the text screen's size.
#pragma once
#include <cstdint>

// New image; its handle, -1 when memory is short, 0 after an error. Without a mode it takes
// dest_image's mode, palette, font and colours.
int32_t image_new(int32_t width, int32_t height, int32_t mode, int32_t mode_given);
// Frees an image made by image_new (pages and the visible image are refused).
void image_free(int32_t handle, int32_t given);

// The images operations draw on (dest) and read from (source): a handle or a page number.
void dest_set(int32_t image);
void source_set(int32_t image);
// The current dest and source images, and the image the window shows.
int32_t dest_get();
int32_t source_get();
int32_t visible_get();

// Width in pixels, or columns of a text image.
int32_t image_width_get(int32_t image, int32_t given);
void font_set(int32_t font, int32_t image, int32_t given);
// Stores one palette entry as given (no alpha added).
void palette_put(int32_t index, uint32_t colour, int32_t image, int32_t given);

// Flags of text_size_set.
constexpr int32_t kTextColsGiven = 1;
constexpr int32_t kTextRowsGiven = 2;
// Rebuilds the text screen with the given columns and rows (device 0 is the screen).
void text_size_set(int32_t device, int32_t cols, int32_t rows, int32_t flags);
