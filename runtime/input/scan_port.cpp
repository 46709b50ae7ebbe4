// The ScanCodeQueue behind the emulated keyboard data port.
#include "input/scan_port.h"

#include <atomic>
#include <cstring>

#include "input/writer_guard.h"

ScanCodeQueue scan_code_queue;

namespace {

std::atomic<uint8_t> port_byte{0x81};

void scan_append(uint8_t code) {
  KeyboardWriterGuard guard;
  ScanCodeQueue& q = scan_code_queue;
  // Only the last byte is compared: an auto-repeat adds nothing, but a repeat that follows another
  // key's code is appended again.
  if (q.count > 0 && q.bytes[q.count - 1] == code) return;
  if (q.count == 256) {
    // When the queue is full, shifting out the oldest byte lets the new code land at index 255.
    std::memmove(q.bytes, q.bytes + 1, 255);
    q.count = 255;
  }
  q.bytes[q.count++] = code;
  // The port shows the latest code even when the oldest byte was just dropped.
  port_byte.store(code, std::memory_order_relaxed);
}

}  // namespace

void scan_make(uint8_t scan) {
  scan_append(scan);
}
void scan_break(uint8_t scan) {
  scan_append(uint8_t(scan + 128));
}

uint8_t scan_code_port_read() {
  return port_byte.load(std::memory_order_relaxed);
}

void scan_code_queue_reset() {
  KeyboardWriterGuard guard;
  scan_code_queue.count = 0;
  port_byte.store(0x81, std::memory_order_relaxed);
}
