// Sleep with back-off for polling loops built on zero-length sleeps.
#include "platform/sleep.h"

#include "platform/clock.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace {

// Zero-length sleeps this close together (ns) count as one polling run.
constexpr int64_t kRunGapNs = 2'000'000;
// Zero-length sleeps of a run that only yield before the run backs off to real sleeps of a
// millisecond, and after about half a second of waiting to two milliseconds.
constexpr int kYieldsBeforeBackoff = 16;
constexpr int kShortSleepsBeforeLongBackoff = 500;
constexpr long kBackoffSleepNs = 1'000'000;
constexpr long kLongBackoffSleepNs = 2'000'000;

thread_local int zero_run = 0;
thread_local int64_t last_return_ns = 0;

int64_t now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void sleep_ns(long ns) {
  timespec ts{ns / 1'000'000'000, ns % 1'000'000'000};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace

void platform_sleep(uint32_t ms) {
  if (platform_clock_virtual()) {
    platform_clock_advance(ms);
    sched_yield();
    return;
  }
  const int64_t start = now_ns();
  // Work done between two sleeps ends a polling run; short sleeps of any length do not.
  if (start - last_return_ns > kRunGapNs) zero_run = 0;
  if (ms > 0) {
    sleep_ns(long(ms) * 1'000'000);
  } else {
    constexpr int kLongRun = kYieldsBeforeBackoff + kShortSleepsBeforeLongBackoff;
    if (zero_run < kLongRun) ++zero_run;
    if (zero_run <= kYieldsBeforeBackoff) {
      sched_yield();
    } else {
      sleep_ns(zero_run < kLongRun ? kBackoffSleepNs : kLongBackoffSleepNs);
    }
  }
  last_return_ns = now_ns();
}

void platform_sleep_forever() {
  for (;;) pause();
}
