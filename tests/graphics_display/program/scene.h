// The picture the display test draws, shared by the program and the test that builds it in
// process.
#pragma once

// Mode 12 with a view, world coordinates, lines, boxes, circles, fills and the drawing language.
void draw_graphics_scene();
