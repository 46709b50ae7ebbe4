// Monotonic millisecond clock since process start, and its test seam.
#pragma once
#include <cstdint>

// Milliseconds since process start on the monotonic wall clock (never processor time), plus the
// test offset. Wraps after about 49 days, like the 32-bit clocks it stands in for.
uint32_t platform_clock_ms();

// Test seam: moves the clock forward (or back) by the given milliseconds for every reader.
void platform_clock_advance(int64_t ms);

// Test seam: while on, the clock stands still but for platform_clock_advance and platform_sleep,
// which then moves it by the time asked instead of sleeping, so timing logic runs exactly and
// at once whatever the machine's load. Switching it off continues from the time reached.
void platform_clock_virtual_set(bool on);
bool platform_clock_virtual();
