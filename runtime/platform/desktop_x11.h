// The X11 desktop: its size, its pixels, and synthetic pointer and key input (XTest).
#pragma once
#include <cstdint>

// Size of the desktop (the root window); false when there is no display.
bool desktop_size(int32_t* width, int32_t* height);

// Copies a rectangle lying inside the desktop as 0xAARRGGBB pixels with alpha 255, rows top
// first; false when it cannot be read.
bool desktop_pixels(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out);

// Moves the pointer to (x, y) and clicks the left button there.
void desktop_pointer_click(int32_t x, int32_t y);

// Keys that typing names directly.
enum class DesktopKey {
  tab,
  backspace,
  enter,
  ctrl,
  shift,
  left,
  right,
  up,
  down,
  insert,
  home,
  del,
  end,
  page_down,
  page_up,
};

// Key number of a named key; 0 when the desktop has none.
int32_t desktop_key_named(DesktopKey key);
// Key number that types a character of 32-126 and whether it needs Shift; 0 when none does.
int32_t desktop_key_for_char(uint8_t character, bool* shift);
// Presses or releases a key.
void desktop_key_send(int32_t key, bool down);
