// The monotonic clock behind every timing of the runtime.
#include "platform/clock.h"

#include <atomic>
#include <time.h>

namespace {

// Whole seconds become milliseconds and the nanoseconds are truncated to whole milliseconds. For
// example, 5 s and 2,500,000 ns give 5002.
int64_t monotonic_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// This is read once during static initialisation, so every reading counts from about process
// start.
const int64_t process_start_ms = monotonic_ms();
std::atomic<int64_t> test_offset_ms{0};
std::atomic<bool> virtual_on{false};
std::atomic<int64_t> virtual_base_ms{0};

int64_t since_start_ms() { return monotonic_ms() - process_start_ms; }

}  // namespace

uint32_t platform_clock_ms() {
  const int64_t base = virtual_on.load(std::memory_order_relaxed)
                           ? virtual_base_ms.load(std::memory_order_relaxed)
                           : since_start_ms();
  // The 64-bit sum is cut to 32 bits, so the value returns to 0 after 2^32 ms. A sum below zero
  // also wraps to a large value.
  return uint32_t(base + test_offset_ms.load(std::memory_order_relaxed));
}

void platform_clock_advance(int64_t ms) { test_offset_ms.fetch_add(ms, std::memory_order_relaxed); }

void platform_clock_virtual_set(bool on) {
  // A repeated call with the state already set returns here, so the frozen base is not reset.
  if (on == virtual_on.load()) return;
  const int64_t now = since_start_ms();
  if (on) {
    virtual_base_ms.store(now);
  } else {
    // Switching off folds the frozen gap into the offset, so the clock resumes where it stood. For
    // example, frozen at 1000 and switched off at a real 4000, the offset gains -3000 and the
    // reading is still 1000 plus the earlier offset.
    test_offset_ms.fetch_add(virtual_base_ms.load() - now);
  }
  virtual_on.store(on);
}

bool platform_clock_virtual() { return virtual_on.load(std::memory_order_relaxed); }
