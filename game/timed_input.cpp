// The timed prompt: the game's own line editor with the countdown, and the time-out ending.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "core/events.h"
#include "core/run_state.h"
#include "display/frame_build.h"
#include "errors/errors.h"
#include "game_state.h"
#include "input/key_ring.h"
#include "numbers/picture.h"
#include "numbers/timing.h"
#include "process/program_end.h"
#include "scenes.h"
#include "screen/cursor_colour.h"
#include "screen/screen_mode.h"
#include "strings/string_ops.h"

namespace {

constexpr int32_t kBackspace = 8;
constexpr int32_t kEnter = 13;
constexpr int32_t kSpace = 32;
constexpr long double kSecondsPerDay = 86400;
constexpr int32_t kCountdownRow = 2;
constexpr int32_t kCountdownColumn = 32;
constexpr double kPassesPerSecond = 30;

constexpr int64_t kWaitStepMs = 9;

bool typeable(int32_t code) {
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || code == kSpace;
}

std::atomic<PromptPassObserver> pass_observer{nullptr};

// A code taken behind a release the wait held: it belongs to the pass after the release's.
int32_t taken_behind = 0;

// Restarts the limiter's schedule at now (0 means "not started", so a schedule started at clock
// 0 keeps its slot just below it).
void schedule_restart(double now) {
  limit_last = now != 0 ? now : -std::numeric_limits<double>::denorm_min();
}

// The wait of a pass: the limiter's schedule of 30 passes a second, which a key press cuts
// short. The code is taken here, so that the pass that wakes for a key draws it and presents it
// at once. A pass that took a key starts the schedule again from its own moment, so the next
// pass without a key comes a whole period later. A release changes nothing on the screen: it
// is held without ending the wait and given to the pass of the next slot, or to a pass at once
// when a code arrives behind it (that code then goes to the pass after). The queue is looked at
// after every sleep, so the release of a key typed at an ordinary pace rides on the slot's
// pass: typing costs one pass per key, not two. Returns the code, 0 for none.
int32_t pass_wait() {
  if (error_is_pending()) return 0;
  if (taken_behind != 0) {
    const int32_t code = taken_behind;
    taken_behind = 0;
    if (code > 0) schedule_restart(double(clock_ms()));
    return code;
  }
  const double period = 1000 / kPassesPerSecond;
  int32_t held = 0;
  for (;;) {
    // Read before the queue is looked at: a key that arrives after the look ends the wait.
    const uint32_t seen = program_wake.seen();
    const double now = double(clock_ms());
    if (const int32_t code = next_key_hit(); code != 0) {
      if (held != 0) {
        taken_behind = code;
        return held;
      }
      if (code > 0) {
        schedule_restart(now);
        return code;
      }
      held = code;
    }
    // Not started, or the clock went back: the schedule starts now.
    if (limit_last == 0 || limit_last - now >= 1) {
      schedule_restart(now);
      return held;
    }
    const double slot = limit_last + period;
    const double ahead = slot - now;
    if (ahead <= 0) {
      // A pass at most 16 ms late keeps the schedule's phase; a later one restarts it.
      limit_last = -ahead <= 16 ? slot : now;
      return held;
    }
    program_wait(seen, int32_t(std::clamp<int64_t>(int64_t(ahead), 1, kWaitStepMs)));
    check_statement(0);
    if (error_is_pending()) return held;
  }
}

}  // namespace

void prompt_pass_observer_set(PromptPassObserver observer) {
  pass_observer.store(observer, std::memory_order_release);
}

double deadline_from_clock() {
  return static_cast<double>(static_cast<long double>(timer_value(0.001, true)) + game->time_total);
}

// Seconds left, counted in whole milliseconds as the clock is read, so that a countdown that
// reads zero has run out. A deadline set before midnight still holds after it. The midnight
// test comes after the rounding: the deadline is stored in double precision, so the raw
// difference may lie a few trillionths above the full time.
long double seconds_left() {
  long double left = game->deadline - static_cast<long double>(timer_value(0.001, true));
  left = std::nearbyint(left * 1000) / 1000;
  if (left > game->time_total) left -= kSecondsPerDay;
  return left;
}

// clang-format off

StringDesc* read_timed_command() {
  Routine r;
  StringDesc* typed = r.local_string();
  StringDesc* result = r.local_string();
  float* prompt_column = r.local_number<float>();
  float* prompt_row = r.local_number<float>();
  float* key = r.local_number<float>();
  long double* remaining = r.local_number<long double>();
  float* minutes_left = r.local_number<float>();
  float* seconds_left_shown = r.local_number<float>();

  *prompt_column = static_cast<float>(cursor_col_get());     r.end(350);
  *prompt_row = static_cast<float>(cursor_row_get());        r.end(351);
  page_copy(0, 1);                                            r.end(353);

  r.end(355);
  taken_behind = 0;
  for (;;) {
    *key = static_cast<float>(next_key_hit());               r.end(356);
    read_key();                                               r.end(357);
    const bool drained = holds(*key == 0 && string_length(read_key()) == 0);  r.end(358);
    if (drained) break;
  }

  r.end(360);
  for (;;) {
    // The pass waits for its slot or for a key, whichever comes first, and takes the key.
    *key = static_cast<float>(pass_wait());                  r.end(361);
    page_copy(1, 0);                                          r.end(362);
    const int32_t code = static_cast<int32_t>(*key);          r.end(365);
    const bool backspace = holds(code == kBackspace);         r.end(367);
    if (backspace) {
      string_assign(typed, string_left(typed, string_length(typed) - 1));  r.end(368);
    } else {
      const bool add = holds(typeable(code));                 r.end(369);
      if (add) {
        string_assign(typed, string_upper(string_concat(typed, string_chr(code))));  r.end(370);
      }
    }
    cursor_place(static_cast<int32_t>(std::nearbyint(*prompt_row)),
                 static_cast<int32_t>(std::nearbyint(*prompt_column)), 0, 0, 0,
                 kCursorRowGiven | kCursorColGiven);          r.end(363);
    print_line(typed);                                        r.end(363);

    *remaining = seconds_left();                              r.end(373);
    // Whole minutes and the seconds after them, both taken from the same reading; the time-out
    // is tested before the countdown is drawn, so that no frame ever shows it at zero.
    *minutes_left = static_cast<float>(std::trunc(*remaining / 60));  r.end(374);
    *seconds_left_shown = static_cast<float>(*remaining - *minutes_left * 60.0L);  r.end(375);
    if (holds(*remaining <= 0)) { time_out_ending(); }        r.end(377);
    cursor_place(kCountdownRow, kCountdownColumn, 0, 0, 0,
                 kCursorRowGiven | kCursorColGiven);          r.end(376);
    const UsingValue countdown[] = {UsingValue::of_single(*minutes_left),
                                    UsingValue::of_single(*seconds_left_shown)};
    print_using(text(kCountdownPicture), countdown, 2, true); r.end(376);
    display_now();                                            r.end(378);
    if (const PromptPassObserver seen = pass_observer.load(std::memory_order_acquire)) seen(code);
    const bool entered = holds(code == kEnter);               r.end(380);
    if (entered) break;
  }
  string_assign(result, typed);                               r.end(381);
  auto_display_on();                                          r.end(382);
  return r.result(result);
}

[[noreturn]] void time_out_ending() {
  Routine r;
  r.end(385);
  clear_screen(0, 0, 0);                                      r.end(386);
  print_line(text(kTimeOutLines[0]));                         r.end(387);
  print_line(text(kTimeOutLines[1]));                         r.end(388);
  display_now();                                              r.end(389);
  end_program();
}

// clang-format on
