// The time-of-day value, the limiter's schedule, sleeping and delays, driven by the clock seam.
#include <atomic>
#include <cmath>
#include <thread>

#include "core/events.h"
#include "numbers/timing.h"
#include "numbers_fixture.h"
#include "platform/clock.h"
#include "platform/sleep.h"

namespace {

class TimingTest : public NumbersTest {
 protected:
  void SetUp() override {
    NumbersTest::SetUp();
    limit_last = 0;
    sleep_wake = 0;
  }
  // Makes the time of day ms_of_day now.
  static void set_time_of_day(uint32_t ms_of_day) {
    start_clock_ms = uint32_t(clock_ms());
    start_ms_of_day = ms_of_day;
  }
};

// Moves the clock forward in steps from another thread until stopped, so that waits measured
// on the clock end without the test waiting in real time.
class ClockPusher {
 public:
  explicit ClockPusher(int64_t step_ms)
      : thread_([this, step_ms] {
          while (!stop_.load()) {
            platform_clock_advance(step_ms);
            pushed_ms_.fetch_add(step_ms);
            platform_sleep(1);
          }
        }) {}
  ~ClockPusher() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> pushed_ms_{0};
  std::thread thread_;
};

TEST_F(TimingTest, TimerMovesInTicksOfOneEighteenPointTwoRoundedToSingle) {
  set_time_of_day(3'600'000);
  for (int k = 0; k < 60; ++k) {
    const double before = (clock_ms() - int64_t(start_clock_ms)) / 1000.0 + 3600;
    const double v = timer_value(0, false);
    const double after = (clock_ms() - int64_t(start_clock_ms)) / 1000.0 + 3600;
    EXPECT_EQ(v, double(float(v)));
    const double ticks = v * 18.2;
    EXPECT_NEAR(ticks, std::round(ticks), 0.01) << v;
    EXPECT_GE(v, before - 0.5 / 18.2 - 0.001);
    EXPECT_LE(v, after + 0.5 / 18.2 + 0.001);
    platform_clock_advance(7);
  }
}

TEST_F(TimingTest, TimerWrapsAtMidnight) {
  set_time_of_day(86'399'000);
  platform_clock_advance(950);
  const double before = timer_value(0, false);
  EXPECT_GT(before, 86'399.9);
  EXPECT_LE(before, 86'400.0);
  platform_clock_advance(100);
  EXPECT_LT(timer_value(0, false), 1.0);
}

TEST_F(TimingTest, TimerWithAnAccuracy) {
  set_time_of_day(1'000);
  platform_clock_advance(1'234);
  const double ms = timer_value(0.001, true);
  EXPECT_GE(ms, 2.234);
  EXPECT_LT(ms, 3.0);
  EXPECT_NEAR(ms * 1000, std::round(ms * 1000), 1e-6) << "whole milliseconds";
  EXPECT_EQ(std::fmod(timer_value(0.5, true), 0.5), 0.0);
  for (double accuracy : {0.0, -1.0}) {
    error_pending = 0;
    EXPECT_EQ(timer_value(accuracy, true), 0.0);
    EXPECT_EQ(error_pending, 5u) << accuracy;
  }
}

TEST_F(TimingTest, ClockAlignmentTakesTheTurnOfASecond) {
  clocks_align();
  EXPECT_EQ(start_ms_of_day % 1000, 0u);
  EXPECT_LT(start_ms_of_day, 86'400'000u);
  EXPECT_LE(uint32_t(clock_ms()) - start_clock_ms, 100u);
}

TEST_F(TimingTest, LimiterKeepsItsPhaseAndRestartsAfterAStall) {
  // On the virtual clock the limiter's sleeps move time exactly, so the schedule does not
  // depend on how busy the machine is.
  platform_clock_virtual_set(true);
  platform_clock_advance(1000);  // a schedule slot of 0 would read as "not started"
  const double period = 1000.0 / 30;
  limit_rate(30);
  const double first = limit_last;
  EXPECT_EQ(first, double(clock_ms())) << "the first call only starts the schedule";

  limit_rate(30);
  EXPECT_DOUBLE_EQ(limit_last, first + period);
  EXPECT_GE(double(clock_ms()), first + period - 1) << "the second call waited for its slot";
  limit_rate(30);
  EXPECT_DOUBLE_EQ(limit_last, first + 2 * period);

  // Up to 16 ms late: no wait, and the next slot stays on the schedule.
  platform_clock_advance(int64_t(period) + 16);
  const int64_t late_at = clock_ms();
  limit_rate(30);
  EXPECT_EQ(clock_ms(), late_at) << "a late call does not wait";
  EXPECT_DOUBLE_EQ(limit_last, first + 3 * period);

  // A 100 ms stall restarts the schedule from the moment of the call.
  platform_clock_advance(100);
  const int64_t stalled_at = clock_ms();
  limit_rate(30);
  EXPECT_EQ(limit_last, double(stalled_at));
  platform_clock_virtual_set(false);
}

TEST_F(TimingTest, ThirtyPassesASecondNeverReturnEarlyFromAnyClockStart) {
  // Each start puts the schedule's slots at other fractions of a millisecond; with the wait cut
  // from a rounded difference, a slot would now and then sit a whole millisecond ahead, read as
  // the clock going back, and let the next pass through at once.
  platform_clock_virtual_set(true);
  const double period = 1000.0 / 30;
  constexpr int kPasses = 100'000;
  for (const uint32_t start : {0u, 1u, 999u, 65'535u, 1'048'577u, 0x7FFF'FF00u}) {
    platform_clock_advance(int64_t(start) - int64_t(platform_clock_ms()));
    ASSERT_EQ(clock_ms(), int64_t(start));
    limit_last = 0;
    limit_rate(30);
    const int64_t first = clock_ms();
    int64_t previous = first;
    int bad = 0;
    int first_bad = 0;
    for (int pass = 1; pass <= kPasses; ++pass) {
      limit_rate(30);
      const int64_t now = clock_ms();
      const int64_t gap = now - previous;
      // Cut to whole milliseconds, a pass may return up to 1 ms before its slot, never more.
      const double slot = double(first) + pass * period;
      if (gap < 33 || gap > 34 || double(now) < slot - 1 - 1e-6) {
        if (bad++ == 0) first_bad = pass;
      }
      previous = now;
    }
    EXPECT_EQ(bad, 0) << "start " << start << ", first at pass " << first_bad;
    EXPECT_NEAR(double(previous - first), kPasses * period, 1.0) << start;
  }
  platform_clock_virtual_set(false);
}

TEST_F(TimingTest, LimiterRejectsRatesBelowOneAMinute) {
  for (double rate : {0.01, 0.0, -30.0}) {
    error_pending = 0;
    limit_last = 0;
    limit_rate(rate);
    EXPECT_EQ(error_pending, 5u) << rate;
    EXPECT_EQ(limit_last, 0.0) << rate;
  }
  error_pending = 0;
  limit_rate(1.0 / 60);
  EXPECT_EQ(error_pending, 0u) << "one pass a minute is allowed";
}

TEST_F(TimingTest, SleepEndsAtAKeyPress) {
  std::atomic<bool> done{false};
  std::thread presser([&] {
    while (!done.load()) {
      sleep_wake = 1;
      platform_sleep(1);
    }
  });
  sleep_for(0, false);
  done = true;
  presser.join();
  EXPECT_EQ(sleep_wake, 1);
}

TEST_F(TimingTest, KeyPressedBeforeTheSleepDoesNotEndIt) {
  sleep_wake = 1;
  const int64_t start = clock_ms();
  {
    ClockPusher pusher(50);
    sleep_for(1, true);
  }
  EXPECT_GE(clock_ms() - start, 1000);
  EXPECT_EQ(sleep_wake, 0);
}

int handler_runs = 0;
void count_run(int64_t) {
  ++handler_runs;
}

// A fired timer with a handler, as the timer thread leaves it.
void fire_timer() {
  event_handler_bind(1, count_run);
  TimerEntry& t = TimerTable[1];
  t.in_use = 1;
  t.handler = 1;
  t.state = 1;
  t.pending = 1;
  timer_count = 2;
}

void clear_timer() {
  TimerTable[1].in_use = 0;
  TimerTable[1].handler = 0;
  timer_count = 1;
}

TEST_F(TimingTest, EventHandlerEndsASleepWithoutTime) {
  handler_runs = 0;
  fire_timer();
  sleep_for(0, false);
  clear_timer();
  EXPECT_EQ(handler_runs, 1);
}

TEST_F(TimingTest, DelayWaitsItsTimeAndRunsEventsMeanwhile) {
  handler_runs = 0;
  fire_timer();
  sleep_wake = 1;  // a key press does not end a delay
  const int64_t start = clock_ms();
  {
    ClockPusher pusher(50);
    delay_for(1.5);
  }
  clear_timer();
  EXPECT_GE(clock_ms() - start, 1500);
  EXPECT_EQ(handler_runs, 1);
}

TEST_F(TimingTest, DelayOutsideItsRangeRaisesIllegalFunctionCall) {
  for (double seconds : {-0.001, 2'147'483.648, std::nan("")}) {
    error_pending = 0;
    delay_for(seconds);
    EXPECT_EQ(error_pending, 5u) << seconds;
  }
}

TEST_F(TimingTest, ErrorPendingMakesEveryWaitReturnAtOnce) {
  error_pending = 9;
  sleep_for(0, false);  // would otherwise wait for a key
  delay_for(1000);
  limit_rate(30);
  EXPECT_EQ(limit_last, 0.0);
  EXPECT_EQ(timer_value(0, false), 0.0);
  EXPECT_EQ(error_pending, 9u);
}

}  // namespace
