// The window: presenting frames with OpenGL, reshapes, title, resize mode and full screen.
#pragma once
#include <atomic>
#include <cstdint>

struct StringDesc;

// Window state, written by the window thread unless noted.
extern std::atomic<int32_t> window_width, window_height;  // client size of the last reshape
extern std::atomic<int32_t> previous_window_width, previous_window_height;
extern std::atomic<int32_t> last_frame_width, last_frame_height;  // frame presented last
extern std::atomic<int32_t> current_frame_width, current_frame_height;
extern float frame_aspect;                    // current frame width / height
extern float window_aspect;                   // ratio resize mode last gave the window
extern std::atomic<int32_t> reshape_pending;  // a resize was asked for and has not arrived
extern std::atomic<int32_t> force_redraw;     // the next display draws even a shown frame
// Written by the program thread.
extern std::atomic<int32_t> fit_window_to_frame;   // 1: always size the window to the frame
extern std::atomic<int32_t> resize_mode;           // 0 off, 1 stretch, 2 stretch smoothly
extern std::atomic<int32_t> resize_event_pending;  // -1 after a reshape until taken
extern std::atomic<int32_t> resize_event_width, resize_event_height;
extern std::atomic<int32_t> full_screen_request;  // -1 none, 0 leave, 1 stretched, 2 proportional
extern std::atomic<int32_t> full_screen_mode;     // the request in force, 0 windowed
extern std::atomic<int32_t> full_screen_kind;     // request that last entered a desktop-sized mode
extern std::atomic<int32_t> full_screen_smooth;   // smooth magnification in full screen
extern std::atomic<int32_t> target_width, target_height;  // area the frame is drawn onto

// Where the frame lies in the drawing area, for mouse-position queries.
struct MouseMappingState {
  std::atomic<int32_t> map_offset_x{0}, map_offset_y{0};
  std::atomic<float> map_scale_x{1.0f}, map_scale_y{1.0f};
  std::atomic<int32_t> map_limit_x{0}, map_limit_y{0};
};
extern MouseMappingState MouseMapping;

// Toolkit callbacks (window thread).
void present_frame();
void on_reshape(int width, int height);

// Program operations.
void window_title_set(StringDesc* title);
// switch_value 1 allows resizing, 2 forbids it; the mode stretches (1) or smooths (2).
void resize_mode_set(int32_t switch_value, int32_t mode);
int32_t resize_event_take();
// type 0 or 2 stretched, 1 off, 3 keeping proportions; flags bit 0 smooths.
void full_screen_set(int32_t type, int32_t flags);
int32_t full_screen_get();

// Before any other thread exists: makes the toolkit's display connection safe beside the
// message boxes' own connections.
void window_system_prepare();
// Creates the window (1024 x 552, the program's title or "Untitled"), registers the callbacks
// and runs the event loop on the calling thread for good.
[[noreturn]] void window_run(int* argc, char** argv);
