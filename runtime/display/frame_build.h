// Frame composition: turning the visible page into 32-bit frames in the FrameRing.
#pragma once
#include <atomic>
#include <cstdint>

// Size in pixels of the frame last computed by build_frame.
extern std::atomic<int32_t> frame_width, frame_height;
// 1 at the end of every build_frame call, built or not; frame_refresh waits for it.
extern std::atomic<int32_t> frame_done;

// Builds a frame from the visible page when something visible changed. Runs on the frame
// thread while display is automatic, on the program thread in manual display.
void build_frame();

// The program's display statements: back to automatic display; show the page now (the first
// call switches to manual display after one more automatic frame).
void auto_display_on();
void display_now();
// Waits for the next frame attempt (automatic display) or builds one (manual).
void frame_refresh();

// Start values of the change detection (start-up): the next frame is built in full.
void frame_build_reset();

// Pixel rows of a text cell painted by the cursor for its start and end scan lines; none when
// last < first.
struct CursorRows {
  int32_t first;
  int32_t last;
};
CursorRows cursor_rows(int32_t start_line, int32_t end_line, int32_t cell_height);
