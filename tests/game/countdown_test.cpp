// The countdown's arithmetic: the deadline and the seconds left, on a clock held still.
#include <gtest/gtest.h>

#include "core/run_state.h"
#include "errors/errors.h"
#include "game_state.h"
#include "numbers/timing.h"
#include "platform/clock.h"
#include "scenes.h"

namespace {

TEST(GameCountdown, FullTimeIsLeftWhenTheDeadlineCrossesAPowerOfTwo) {
  // Deadlines from 2^14 to 2^16 seconds after midnight (04:33:04, 09:06:08, 18:12:16) are
  // stored with a rounding error that may put the raw difference just above ten minutes.
  GameState state{};
  state.time_total = 600;
  GameState* const saved = game;
  game = &state;
  error_pending = 0;
  platform_clock_virtual_set(true);
  for (const uint32_t boundary_s : {16'384u, 32'768u, 65'536u}) {
    int wrong = 0;
    uint32_t first_wrong_ms = 0;
    long double first_wrong_left = 0;
    // Every millisecond of the ten minutes before the boundary gives a deadline beyond it.
    for (uint32_t ms = (boundary_s - 600) * 1000; ms < boundary_s * 1000; ++ms) {
      start_clock_ms = uint32_t(clock_ms());
      start_ms_of_day = ms;
      state.deadline = deadline_from_clock();
      const long double left = seconds_left();
      if (left != 600) {
        if (wrong++ == 0) {
          first_wrong_ms = ms;
          first_wrong_left = left;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "first at " << first_wrong_ms << " ms of the day: "
                        << double(first_wrong_left) << " s left";
  }
  platform_clock_virtual_set(false);
  game = saved;
}

}  // namespace
