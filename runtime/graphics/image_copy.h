// Copying a rectangle of source_image into a rectangle of dest_image with scaling and
// mirroring, and mapping textured triangles between them.
#pragma once
#include <cstdint>

// Flags of image_copy.
constexpr int32_t kCopyDestGiven = 1;        // first destination corner (dx1, dy1)
constexpr int32_t kCopyDestSecondGiven = 2;  // second destination corner: scale into the box
constexpr int32_t kCopySourceGiven = 4;      // source rectangle (sx1, sy1)-(sx2, sy2)
constexpr int32_t kCopySmooth = 8;           // interpolate (32-bit destinations)

// Copies the source rectangle (whole source_image when missing) into the destination
// rectangle (whole dest_image when missing; only its first corner: unscaled there). Reversed
// corners mirror. Coordinates are each image's program coordinates.
void image_copy(float dx1, float dy1, float dx2, float dy2, float sx1, float sy1, float sx2,
                float sy2, int32_t flags);

// Flags of triangle_map.
constexpr int32_t kTriangleSmooth = 1;    // interpolate (32-bit destinations)
constexpr int32_t kTriangleSeamless = 2;  // leave out the right and bottom edges

// Maps the triangle (s[0], s[1]), (s[2], s[3]), (s[4], s[5]) of source_image affinely onto
// (d[0], d[1]), (d[2], d[3]), (d[4], d[5]) of dest_image.
void triangle_map(const float s[6], const float d[6], int32_t flags);
