// The timer thread's scan and the emulated BIOS tick count.
#include <gtest/gtest.h>

#include "core/conv_memory.h"
#include "core/events.h"
#include "core/run_state.h"
#include "process/threads.h"

namespace {

// Every entry of TimerTable is cleared, then entry 1 is made the only active timer: in use, on,
// handler 5, interval 1.0 seconds.
class TimerScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (TimerEntry& t : TimerTable) {
      t.in_use = 0;
      t.handler = 0;
      t.state = 0;
      t.pending = 0;
      t.last = 0;
      t.interval = 0;
    }
    timer_count = 2;
    timer_thread_hold = 0;
    attention_pending = 0;
    TimerEntry& t = TimerTable[1];
    t.in_use = 1;
    t.handler = 5;
    t.state = 1;
    t.interval = 1.0;
  }
  static TimerEntry& timer() { return TimerTable[1]; }
};

// Running needs state 1 and a nonzero handler.
TEST_F(TimerScanTest, OnlyATimerThatIsOnCountsAsRunning) {
  EXPECT_TRUE(timers_running());
  timer().state = 0;
  EXPECT_FALSE(timers_running()) << "a timer switched off";
  timer().state = 1;
  timer().handler = 0;
  EXPECT_FALSE(timers_running()) << "a timer without a handler";
}

// A last of 0 means the timer has not started. At 0.5, less than one interval has passed and
// nothing happens; at 1.5, last becomes 1.5 without firing.
TEST_F(TimerScanTest, FirstDueScanOnlyStartsTheTimer) {
  ASSERT_TRUE(timers_scan(0.5));
  EXPECT_EQ(timer().last, 0.0) << "not due before one interval has passed";
  ASSERT_TRUE(timers_scan(1.5));
  EXPECT_EQ(timer().last, 1.5);
  EXPECT_EQ(timer().pending, 0);
  EXPECT_EQ(attention_pending, 0);
}

// From last 10.0, the firing at 11.2 sets last to 11.0, not 11.2, so later firings stay on whole
// intervals.
TEST_F(TimerScanTest, FiresOnceAnIntervalHasPassedAndKeepsItsPhase) {
  timer().last = 10.0;
  ASSERT_TRUE(timers_scan(10.9));
  EXPECT_EQ(timer().pending, 0);
  ASSERT_TRUE(timers_scan(11.2));
  EXPECT_EQ(timer().pending, 1);
  EXPECT_EQ(attention_pending, 1);
  EXPECT_DOUBLE_EQ(timer().last, 11.0);
  // Not again while the firing waits for dispatch.
  ASSERT_TRUE(timers_scan(12.5));
  EXPECT_DOUBLE_EQ(timer().last, 11.0);
}

// At 3.5 intervals behind, the timer fires once and last jumps to now instead of catching up.
TEST_F(TimerScanTest, ATimerFarBehindFiresOnceAndRestartsFromNow) {
  timer().last = 10.0;
  ASSERT_TRUE(timers_scan(13.5));
  EXPECT_EQ(timer().pending, 1);
  EXPECT_DOUBLE_EQ(timer().last, 13.5);
}

TEST_F(TimerScanTest, TimersThatAreOffOrUnboundNeverFire) {
  struct Case {
    uint8_t in_use, state;
    int32_t handler;
  };
  // The cases are not in use, off, state 2, and no handler.
  for (const Case& c : {Case{0, 1, 5}, Case{1, 0, 5}, Case{1, 2, 5}, Case{1, 1, 0}}) {
    timer().in_use = c.in_use;
    timer().state = c.state;
    timer().handler = c.handler;
    timer().last = 10.0;
    ASSERT_TRUE(timers_scan(20.0));
    EXPECT_EQ(timer().pending, 0);
    EXPECT_EQ(timer().last, 10.0);
  }
}

// A hold makes the scan return false.
TEST_F(TimerScanTest, AHoldRequestAbandonsTheScan) {
  timer_thread_hold = 1;
  timer().last = 10.0;
  EXPECT_FALSE(timers_scan(20.0));
  timer_thread_hold = 0;
}

// Three bytes as one little-endian number, 0x46C lowest; the top byte's cast keeps the shift
// unsigned.
uint32_t ticks() {
  return ConvMemory[0x46C] | ConvMemory[0x46D] << 8 | uint32_t(ConvMemory[0x46E]) << 16;
}

TEST(BiosTicks, EighteenPointTwoPerSecondSinceMidnight) {
  struct Case {
    uint32_t start_clock, ms_of_day, clock_now, ticks;
  };
  // Elapsed milliseconds are clock_now minus start_clock in unsigned arithmetic, added to
  // ms_of_day. So 86,399,000 + 1,500 is 500 ms past midnight, 9.1 ticks, printed as 9. 704 -
  // 4,294,967,000 wraps to 1,000 ms, giving 18.
  const Case cases[] = {
      {0, 0, 0, 0},
      {5000, 3'600'000, 6000, 65538},   // 3,601,000 ms * 0.0182 = 65,538.2
      {0, 86'399'000, 999, 1'572'479},  // the last millisecond before midnight
      {0, 86'399'000, 1000, 0},         // midnight wraps to 0
      {0, 86'399'000, 1500, 9},
      {4'294'967'000u, 0, 704, 18},  // the 32-bit clock wrapped: 1,000 ms later
  };
  for (const Case& c : cases) {
    // A sentinel in the byte after the count shows any write past the three bytes.
    ConvMemory[0x46F] = 0xAB;
    start_clock_ms = c.start_clock;
    start_ms_of_day = c.ms_of_day;
    bios_ticks_update(c.clock_now);
    EXPECT_EQ(ticks(), c.ticks) << c.clock_now;
    EXPECT_EQ(ConvMemory[0x46F], 0xAB) << "only three bytes are written";
  }
}

}  // namespace
