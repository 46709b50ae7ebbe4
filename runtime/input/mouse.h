// Mouse reports as MouseMessage records in the MouseQueue.
#pragma once
#include <cstdint>

struct MouseMessage {
  int16_t x;
  int16_t y;
  uint32_t buttons;  // bit 0 left, 1 middle, 2 right, 3 wheel up, 4 wheel down
  int16_t move_x;
  int16_t move_y;
};
static_assert(sizeof(MouseMessage) == 12);

constexpr uint32_t kMouseQueueEntries = 65536;

// Appends a message; a full queue drops its oldest one. Window thread.
void mouse_queue_put(const MouseMessage& message);

// The message at the write index: the last one appended (or the start-up record).
MouseMessage mouse_last_message();

// Takes the oldest message not yet read; false when none waits.
bool mouse_next_message(MouseMessage* message);

// Empties the queue and makes its first record buttons 0, movement 0, 0 (start-up).
void mouse_queue_reset();

// The toolkit's mouse reports. Button state 0 is down (the toolkit's GLUT_DOWN), 1 up.
void on_mouse_button(int button, int state, int x, int y);
void on_mouse_motion(int x, int y);
void on_mouse_wheel(int wheel, int direction, int x, int y);
// Raw relative movement, where the window system reports it.
void on_raw_mouse_motion(int dx, int dy);
