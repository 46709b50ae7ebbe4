// The MouseQueue and the mouse callbacks.
#include "input/mouse.h"

#include <atomic>

namespace {

// A message packed into atomics: a reader copying a slot that a producer overwrites after
// dropping it sees its read-index exchange fail and discards the copy.
struct MouseSlot {
  std::atomic<uint64_t> position_buttons{0};  // x, y, buttons
  std::atomic<uint32_t> movement{0};          // move_x, move_y
};
MouseSlot MouseQueue[kMouseQueueEntries];
// The write index is the slot of the last message; messages after the read index wait.
std::atomic<uint32_t> mouse_write{0};
std::atomic<uint32_t> mouse_read{0};

void store_slot(MouseSlot& slot, const MouseMessage& m) {
  slot.position_buttons.store(
      uint64_t(uint16_t(m.x)) | uint64_t(uint16_t(m.y)) << 16 | uint64_t(m.buttons) << 32,
      std::memory_order_relaxed);
  slot.movement.store(uint32_t(uint16_t(m.move_x)) | uint32_t(uint16_t(m.move_y)) << 16,
                      std::memory_order_relaxed);
}

MouseMessage load_slot(const MouseSlot& slot) {
  const uint64_t a = slot.position_buttons.load(std::memory_order_relaxed);
  const uint32_t b = slot.movement.load(std::memory_order_relaxed);
  return {int16_t(a), int16_t(a >> 16), uint32_t(a >> 32), int16_t(b), int16_t(b >> 16)};
}

// A new message at (x, y) with the buttons of the last one, changed by bit when given.
void append(int x, int y, uint32_t set_bits, uint32_t clear_bits, int move_x = 0, int move_y = 0) {
  const MouseMessage last = mouse_last_message();
  mouse_queue_put({int16_t(x), int16_t(y), (last.buttons | set_bits) & ~clear_bits, int16_t(move_x),
                   int16_t(move_y)});
}

}  // namespace

void mouse_queue_put(const MouseMessage& message) {
  const uint32_t next = (mouse_write.load(std::memory_order_relaxed) + 1) % kMouseQueueEntries;
  uint32_t read = mouse_read.load(std::memory_order_acquire);
  if (next == read)
    mouse_read.compare_exchange_strong(read, (read + 1) % kMouseQueueEntries,
                                       std::memory_order_acq_rel);
  store_slot(MouseQueue[next], message);
  mouse_write.store(next, std::memory_order_release);
}

MouseMessage mouse_last_message() {
  return load_slot(MouseQueue[mouse_write.load(std::memory_order_acquire)]);
}

bool mouse_next_message(MouseMessage* message) {
  uint32_t read = mouse_read.load(std::memory_order_acquire);
  for (;;) {
    if (read == mouse_write.load(std::memory_order_acquire)) return false;
    const uint32_t next = (read + 1) % kMouseQueueEntries;
    const MouseMessage m = load_slot(MouseQueue[next]);
    if (mouse_read.compare_exchange_weak(read, next, std::memory_order_acq_rel)) {
      *message = m;
      return true;
    }
  }
}

void mouse_queue_reset() {
  store_slot(MouseQueue[0], {0, 0, 0, 0, 0});
  mouse_read.store(0, std::memory_order_relaxed);
  mouse_write.store(0, std::memory_order_release);
}

void on_mouse_button(int button, int state, int x, int y) {
  uint32_t bit = 1;
  switch (button) {
    case 1:
      bit = 2;
      break;
    case 2:
      bit = 4;
      break;
    case 4:
      bit = 8;
      break;
    case 5:
      bit = 16;
      break;
    default:
      break;
  }
  if (state == 0)
    append(x, y, bit, 0);
  else
    append(x, y, 0, bit);
}

void on_mouse_wheel(int, int direction, int x, int y) {
  if (direction == 0) return;
  const uint32_t bit = direction > 0 ? 8 : 16;
  append(x, y, bit, 0);
  append(x, y, 0, bit);
}

void on_mouse_motion(int x, int y) {
  append(x, y, 0, 0);
  append(x, y, 0, 0);
}

void on_raw_mouse_motion(int dx, int dy) {
  const MouseMessage last = mouse_last_message();
  append(last.x, last.y, 0, 0, dx, dy);
  append(last.x, last.y, 0, 0);
}
