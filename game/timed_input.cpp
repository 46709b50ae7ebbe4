// The timed prompt: the game's own line editor with the countdown, and the time-out ending.
#include <cmath>

#include "display/frame_build.h"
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

bool typeable(int32_t code) {
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || code == kSpace;
}

}  // namespace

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
  for (;;) {
    *key = static_cast<float>(next_key_hit());               r.end(356);
    read_key();                                               r.end(357);
    const bool drained = holds(*key == 0 && string_length(read_key()) == 0);  r.end(358);
    if (drained) break;
  }

  r.end(360);
  for (;;) {
    limit_rate(kPassesPerSecond);                             r.end(361);
    page_copy(1, 0);                                          r.end(362);
    cursor_place(static_cast<int32_t>(std::nearbyint(*prompt_row)),
                 static_cast<int32_t>(std::nearbyint(*prompt_column)), 0, 0, 0,
                 kCursorRowGiven | kCursorColGiven);          r.end(363);
    print_line(typed);                                        r.end(363);
    *key = static_cast<float>(next_key_hit());               r.end(365);
    const int32_t code = static_cast<int32_t>(*key);
    const bool backspace = holds(code == kBackspace);         r.end(367);
    if (backspace) {
      string_assign(typed, string_left(typed, string_length(typed) - 1));  r.end(368);
    } else {
      const bool add = holds(typeable(code));                 r.end(369);
      if (add) {
        string_assign(typed, string_upper(string_concat(typed, string_chr(code))));  r.end(370);
      }
    }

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
