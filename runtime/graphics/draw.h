// Points, lines and boxes, circles and arcs, and flood fill on dest_image; reading a pixel and
// the graphics cursor. Coordinates are the program's (view or world); a step point is relative
// to the graphics cursor.
#pragma once
#include <cstdint>

struct StringDesc;

// Flags of draw_point and draw_point_reset.
constexpr int32_t kPointColourGiven = 1;
constexpr int32_t kPointStep = 2;
// Sets one pixel (missing colour: fg; reset: bg); the cursor moves there.
void draw_point(float x, float y, uint32_t colour, int32_t flags);
void draw_point_reset(float x, float y, uint32_t colour, int32_t flags);

// Colour of a pixel of source_image: index or 0xAARRGGBB; -1 outside the view.
int64_t point_get(float x, float y);
// The graphics cursor of dest_image: 0 view x, 1 view y, 2 world x, 3 world y.
float pen_get(int32_t n);

// Flags of draw_line.
constexpr int32_t kLineFirstGiven = 1;  // else the line starts at the cursor
constexpr int32_t kLineColourGiven = 2;
constexpr int32_t kLineStyleGiven = 4;
constexpr int32_t kLineFirstStep = 8;    // first point relative to the cursor
constexpr int32_t kLineSecondStep = 16;  // second point relative to the first
constexpr int32_t kLineBox = 32;         // outline of the box with these corners
constexpr int32_t kLineBoxFill = 64;     // the filled box (style ignored)
// A line (or box) from the first point (or the cursor) to the second, in the colour given or
// fg, with a 16-bit style pattern; the cursor moves to the second point.
void draw_line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t style,
               int32_t flags);

// Flags of draw_circle.
constexpr int32_t kCircleColourGiven = 1;
constexpr int32_t kCircleStartGiven = 2;
constexpr int32_t kCircleEndGiven = 4;
constexpr int32_t kCircleAspectGiven = 8;
constexpr int32_t kCircleStep = 16;
// Circle, ellipse or arc around (x, y); angles in radians from -2 pi to 2 pi, a negative one
// also draws the radius to it.
void draw_circle(float x, float y, float radius, uint32_t colour, float start, float end,
                 float aspect, int32_t flags);

// Flags of draw_fill.
constexpr int32_t kFillColourGiven = 1;  // colour, else the tile (if given) or fg
constexpr int32_t kFillTileGiven = 2;    // tile instead of a colour
constexpr int32_t kFillBorderGiven = 4;
constexpr int32_t kFillBackgroundGiven = 8;
constexpr int32_t kFillStep = 16;
// Fills the region around (x, y) up to the border colour with a colour or a tile.
void draw_fill(float x, float y, uint32_t colour, const StringDesc* tile, uint32_t border,
               const StringDesc* background, int32_t flags);
