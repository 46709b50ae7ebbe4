// The screen targets' common steps: the start-up text screen before each input, and the check
// that a screen rebuilt from a block, or left half-built, is still a screen a program can use.
#pragma once
#include <cstdint>

// Back to text mode 0 on page 0, every program image freed.
void screen_fresh();

// dest_image and visible_image are live records of a sane shape with the cursor inside the
// print window; printing and clearing work and raise nothing.
void screen_check_usable();
