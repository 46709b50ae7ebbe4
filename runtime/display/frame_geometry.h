// Where a frame goes in the window: the whole-number scale of an ordinary window, the
// proportions resize mode keeps, and the letterbox of a full screen that keeps the frame's
// proportions.
#pragma once
#include <cstdint>

struct WindowSize {
  int32_t width;
  int32_t height;
};

// The window size that gives a resized window the frame's proportions, following the side the
// user changed since the previous reshape (the width when only the height stayed, or when both
// stayed; else the side that changed more). Computed from the exact frame ratio.
WindowSize proportional_window(int32_t width, int32_t height, int32_t previous_width,
                               int32_t previous_height, int32_t frame_width, int32_t frame_height);

// The frame's rectangle [x0, x1) x [y0, y1) on a target area, with bars left and right (sides)
// or above and below; on = false when the proportions already agree. The mouse mapping goes
// with it: offsets, frame pixels per target pixel, and the last target pixel on the frame.
struct Letterbox {
  bool on = false;
  bool sides = false;
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int32_t offset_x = 0, offset_y = 0;
  float scale_x = 1.0f, scale_y = 1.0f;
  int32_t limit_x = 0, limit_y = 0;
};
Letterbox letterbox_for(int32_t target_width, int32_t target_height, int32_t frame_width,
                        int32_t frame_height);

// The frame's rectangle in a window of an ordinary (not program-resized) window: the largest
// whole multiple of the frame that fits, centred; when not even one fits, the largest rectangle
// of the frame's proportions, centred and smoothed. Never empty for positive sizes.
struct ScaledPlacement {
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t multiple = 1;  // 0 when the frame is shrunk
  bool smooth = false;
};
ScaledPlacement scaled_placement(int32_t window_width, int32_t window_height, int32_t frame_width,
                                 int32_t frame_height);

// The largest whole multiple of the frame that fits an area, at least 1.
int32_t multiple_fitting(int32_t area_width, int32_t area_height, int32_t frame_width,
                         int32_t frame_height);

// A window coordinate as a frame pixel, for a frame drawn on [origin, origin + extent) of the
// window: rounded down and kept within the frame.
int32_t frame_coordinate(int32_t window_value, int32_t origin, int32_t extent, int32_t frame_size);
