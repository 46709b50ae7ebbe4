// Rectangles of pixels to and from a program array, in the legacy array layout of the mode.
#pragma once
#include <cstdint>

// Flags of pixels_get.
constexpr int32_t kGetFirstStep = 1;   // first corner relative to the cursor
constexpr int32_t kGetSecondStep = 2;  // second corner relative to the first
// Copies the rectangle of source_image (inside its view) into the array of bytes bytes.
void pixels_get(float x1, float y1, float x2, float y2, uint8_t* array, int64_t bytes,
                int32_t flags);

// Actions of pixels_put.
constexpr int32_t kPutPset = 1;
constexpr int32_t kPutPreset = 2;  // inverted colours
constexpr int32_t kPutAnd = 3;
constexpr int32_t kPutOr = 4;
constexpr int32_t kPutXor = 5;
// Flags of pixels_put.
constexpr int32_t kPutActionGiven = 1;  // else XOR
constexpr int32_t kPutStep = 2;
// Puts the array's rectangle with its top-left corner at (x, y) of dest_image; the whole
// rectangle must lie inside the view.
void pixels_put(float x, float y, const uint8_t* array, int64_t bytes, int32_t action,
                int32_t flags);

// The layout of an image's arrays: bits per pixel in one plane, and planes.
struct PixelLayout {
  int32_t bits;
  int32_t planes;
};
PixelLayout pixel_layout(uint16_t mode, uint8_t pixel_bits);
// Bytes of the array for a rectangle: the 4-byte header and the rows.
int64_t pixels_array_bytes(PixelLayout layout, int64_t width, int64_t height);
