// Sleeping, with the zero-length sleep that gives up the processor.
#pragma once
#include <cstdint>

// Sleeps ms milliseconds. platform_sleep(0) gives up the processor; once a thread has made a run
// of back-to-back zero-length sleeps it backs off to real sleeps of about a millisecond, so a
// polling wait costs next to nothing while still noticing a change within a millisecond or two.
void platform_sleep(uint32_t ms);

// Sleeps for good: a thread that has nothing left to do until the process ends.
[[noreturn]] void platform_sleep_forever();
