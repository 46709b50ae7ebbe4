// The numbered screen modes, the screen's pages, and setting a mode with its active and visible
// pages.
#pragma once
#include <cstdint>

// One row of the mode table.
struct ScreenMode {
  int32_t mode;
  int32_t width;   // screen size: pixels, or columns for mode 0; 0 for image-only modes
  int32_t height;  // pixels, or rows
  uint8_t is_text;
  uint8_t pixel_bits;
  uint32_t fg;
  uint32_t bg;
  int32_t font;
};

// The row of a mode (0, 1, 2, 7-13, 256 or 32), or null for a mode that does not exist.
const ScreenMode* screen_mode_find(int32_t mode);

// Creates the page on first use, shaped like page 0 with its palette and font; its slot, or 0
// (with error 7 raised) when memory is short.
int32_t page_ensure(int32_t page);
// Copies every pixel between two images of the same shape (handles or page numbers).
void page_copy(int32_t from, int32_t to);

// Flags of screen_set.
constexpr int32_t kScreenModeGiven = 1;
constexpr int32_t kScreenColourGiven = 2;
constexpr int32_t kScreenActiveGiven = 4;
constexpr int32_t kScreenVisibleGiven = 8;

// Sets a screen mode (or a program image as the screen, by negative handle) and selects the
// active and visible pages. The colour switch and reserved arguments have no effect.
void screen_set(int32_t mode, int32_t colour_switch, int32_t active, int32_t visible,
                int32_t reserved, int32_t flags);

// Resolves an image argument: a negative number is a handle (error 258 when it names no live
// image), a non-negative one a page number (created on first use). The slot, or 0 after an
// error.
int32_t image_resolve(int32_t image);
// As image_resolve, with dest_image when the argument is not given.
int32_t image_resolve_optional(int32_t image, int32_t given);

// Holds the frame builder around a change of the visible screen's shape (only while automatic
// display runs on the worker threads; otherwise nobody would grant the hold): asks for the hold
// and yields until it is granted. frame_hold_release lets the builder go on.
bool frame_hold_needed();
void frame_hold_take();
void frame_hold_release();
