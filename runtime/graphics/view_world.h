// The view (the rectangle drawing is clipped to, and the origin of view coordinates) and world
// coordinates over it, on dest_image.
#pragma once
#include <cstdint>

// Flags of view_set.
constexpr int32_t kViewFillGiven = 1;
constexpr int32_t kViewBorderGiven = 2;
constexpr int32_t kViewScreen = 4;  // coordinates stay absolute; the view only clips
// Sets the view to the pixel rectangle with these corners (any order, inside the image); fills
// it and draws a border one pixel outside it where there is room, when asked.
void view_set(float x1, float y1, float x2, float y2, uint32_t fill, uint32_t border,
              int32_t flags);
// The whole image again.
void view_reset();

// Flags of world_set.
constexpr int32_t kWorldScreen = 1;  // y grows downward
// World coordinates over the view: (x1, y1)-(x2, y2), any order, y growing upward unless
// kWorldScreen. Equal x or y corners raise error 5.
void world_set(float x1, float y1, float x2, float y2, int32_t flags);
// View coordinates again.
void world_reset();

// 0 world x to view x, 1 world y to view y (both to whole pixels), 2 view x to world x,
// 3 view y to world y.
float world_map(float value, int32_t n);
