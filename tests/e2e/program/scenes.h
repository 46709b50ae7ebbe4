// What the end-to-end program draws, shared with the tests that build the same frames headless.
#pragma once

// Coloured lines on the start-up text screen.
void draw_start_scene();
// Screen mode 12 with coloured lines.
void draw_game_scene();
