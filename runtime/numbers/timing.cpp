// Clocks, the time-of-day value, the limiter and the waits. Every wait sleeps at most 9 ms at a
// time and runs the statement checkpoint in between, so pause, events and shutdown get through.
#include "numbers/timing.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "core/events.h"
#include "core/output_flush.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "platform/clock.h"
#include "platform/sleep.h"

double limit_last = 0;

namespace {

constexpr uint32_t kMsPerDay = 86'400'000;
constexpr int64_t kWaitStepMs = 9;

bool seen_changed(uint32_t seen) {
  return program_wake.seen() != seen;
}

}  // namespace

int64_t clock_ms() {
  return int64_t(platform_clock_ms());
}

void clocks_align() {
  std::time_t wall = std::time(nullptr);
  if (wall == std::time_t(-1)) {
    wall = 0;
  } else {
    const std::time_t first = wall;
    while ((wall = std::time(nullptr)) == first) {
    }
  }
  start_clock_ms.store(uint32_t(clock_ms()), kRelaxed);
  const std::tm* local = std::localtime(&wall);
  const uint32_t ms_of_day =
      local ? uint32_t(local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec) * 1000 : 0;
  start_ms_of_day.store(ms_of_day, kRelaxed);
}

double timer_value(double accuracy, bool accuracy_given) {
  if (error_is_pending()) return 0;
  const uint32_t t =
      (uint32_t(clock_ms()) - start_clock_ms.load(kRelaxed) + start_ms_of_day.load(kRelaxed)) %
      kMsPerDay;
  const double seconds = t / 1000.0;
  double steps_per_second = 18.2;
  if (accuracy_given) {
    if (!(accuracy > 0)) {
      raise_error(5);
      return 0;
    }
    steps_per_second = 1 / accuracy;
  }
  const double value = std::nearbyint(seconds * steps_per_second) / steps_per_second;
  return accuracy_given ? value : double(float(value));
}

void limit_rate(double rate) {
  if (error_is_pending()) return;
  const double period = 1000 / rate;
  if (!(rate > 0) || period > 60'000) {
    raise_error(5);
    return;
  }
  for (;;) {
    const double now = double(clock_ms());
    // The last wait was cut to whole milliseconds, so the slot may lie up to 1 ms ahead of the
    // clock; only more than that means the clock went back.
    if (limit_last == 0 || limit_last - now >= 1) {
      // 0 means "not started", so a schedule started at clock 0 keeps its slot just below it.
      limit_last = now != 0 ? now : -std::numeric_limits<double>::denorm_min();
      return;
    }
    // The wait is measured to the next slot itself: the clock is a whole number no larger than
    // twice the slot, so slot - now is exact, and the whole milliseconds cut from it never
    // leave the slot a full millisecond ahead (a difference rounded up to 34 would be cut to 33).
    const double slot = limit_last + period;
    const double ahead = slot - now;
    if (ahead > 0) {
      int64_t wait = int64_t(ahead);
      if (wait < 1) wait = 1;
      if (wait > kWaitStepMs) {
        platform_sleep(kWaitStepMs);
        check_statement(0);
        continue;
      }
      platform_sleep(uint32_t(wait));
      limit_last = slot;
      return;
    }
    // A caller at most 16 ms late keeps the schedule's phase; a later one restarts it.
    limit_last = -ahead <= 16 ? slot : now;
    return;
  }
}

void sleep_for(int32_t seconds, bool seconds_given) {
  if (error_is_pending()) return;
  output_flush();  // what the program printed to files is there while it sleeps
  sleep_wake.store(0, kRelaxed);
  const int64_t start = seconds_given ? clock_ms() : 0;
  const int64_t duration = seconds_given ? int64_t(seconds) * 1000 : 0;
  for (;;) {
    // Taken before the tests below: a key or an event after them ends the wait at once.
    const uint32_t seen = program_wake.seen();
    check_statement(0);
    if (sleep_wake.load(kRelaxed) || shutting_down.load(kRelaxed)) return;
    if (duration <= 0) {
      program_wait(seen, -1);
      continue;
    }
    const int64_t now = clock_ms();
    if (start > now) return;
    const int64_t elapsed = now - start;
    if (elapsed >= duration) return;
    const int64_t wait = duration - elapsed;
    if (wait > kWaitStepMs) {
      program_wait(seen, kWaitStepMs);
      continue;
    }
    program_wait(seen, int32_t(wait));
    // A wake before the end goes round again; the time left decides.
    if (!seen_changed(seen)) return;
  }
}

void delay_for(double seconds) {
  if (error_is_pending()) return;
  if (!(seconds >= 0 && seconds <= 2'147'483.647)) {
    raise_error(5);
    return;
  }
  output_flush();
  const double duration = seconds * 1000;
  int64_t start = clock_ms();
  int64_t last = start;
  for (;;) {
    const uint32_t seen = program_wake.seen();
    const int64_t now = clock_ms();
    // A clock that went back moves the start with it: the time already waited still counts.
    if (now < last) start -= last - now;
    last = now;
    const double remaining = duration - double(now - start);
    if (remaining > kWaitStepMs) {
      // Keys and events wake the step early; its checkpoint handles them.
      program_wait(seen, kWaitStepMs);
      check_statement(0);
      continue;
    }
    platform_sleep(remaining >= 1 ? uint32_t(remaining) : 1);
    return;
  }
}
