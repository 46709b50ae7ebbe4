// The monotonic clock behind every timing of the runtime.
#include "platform/clock.h"

#include <atomic>
#include <time.h>

namespace {

int64_t monotonic_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

const int64_t process_start_ms = monotonic_ms();
std::atomic<int64_t> test_offset_ms{0};

}  // namespace

uint32_t platform_clock_ms() {
  return uint32_t(monotonic_ms() - process_start_ms + test_offset_ms.load(std::memory_order_relaxed));
}

void platform_clock_advance(int64_t ms) { test_offset_ms.fetch_add(ms, std::memory_order_relaxed); }
