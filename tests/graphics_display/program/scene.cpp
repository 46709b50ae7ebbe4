// The display test's picture.
#include "scene.h"

#include <string>

#include "graphics/draw.h"
#include "graphics/draw_commands.h"
#include "graphics/view_world.h"
#include "screen/screen_mode.h"
#include "strings/string_store.h"

void draw_graphics_scene() {
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  // The view's corner at (20, 20) becomes the origin for the box, fill, lines and circles below;
  // colour 1 fills it and 14 borders it.
  view_set(20, 20, 619, 459, 1, 14, kViewFillGiven | kViewBorderGiven);
  draw_line(10, 10, 200, 150, 15, 0, kLineFirstGiven | kLineColourGiven | kLineBox);
  // Fills from inside the box with colour 4 up to its colour-15 border; the display test reads
  // this red at pixel (100, 100).
  draw_fill(50, 50, 4, nullptr, 15, nullptr, kFillColourGiven | kFillBorderGiven);
  draw_line(0, 0, 599, 439, 10, 0xF0F0, kLineFirstGiven | kLineColourGiven | kLineStyleGiven);
  draw_circle(400, 200, 120, 13, 0, 0, 0, kCircleColourGiven);
  draw_circle(400, 200, 60, 11, 0.5f, -4.0f, 0,
              kCircleColourGiven | kCircleStartGiven | kCircleEndGiven);
  // World coordinates serve one filled box only, then the point and the drawing-language string
  // are back in view coordinates.
  world_set(-1, -1, 1, 1, 0);
  draw_line(-0.9f, -0.9f, -0.5f, -0.5f, 12, 0, kLineFirstGiven | kLineColourGiven | kLineBoxFill);
  world_reset();
  draw_point(300, 300, 15, kPointColourGiven);
  draw_commands(string_literal_z("C14 R40 D40 L40 U40 BF5 P6,14 BM450,380 TA30 R60 NU30"));
}
