// SIGTERM, SIGHUP and SIGINT: the first asks the frame thread for the orderly end (status 128 +
// the signal), one more, or one after the end has begun, ends the process at once. Each case
// runs in a child process of its own, since the handlers are the process's.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "core/run_state.h"
#include "process/end_signals.h"

namespace {

// Exits 42 when the check holds, 1 when it does not.
[[noreturn]] void exit_if(bool check) {
  _exit(check ? 42 : 1);
}

TEST(EndSignalsDeathTest, FirstSignalAsksForTheOrderlyEndWith128PlusItsNumber) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
    EXPECT_EXIT(
        {
          end_signals_install();
          const uint32_t seen = frame_wake.seen();
          raise(number);
          exit_if(end_signal_received() && end_signal_status() == 128 + number &&
                  frame_wake.seen() != seen);
        },
        ::testing::ExitedWithCode(42), "")
        << number;
  }
}

TEST(EndSignalsDeathTest, SecondSignalEndsAtOnceWithItsNumber) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        end_signals_install();
        raise(SIGTERM);
        raise(SIGINT);
        _exit(1);
      },
      ::testing::ExitedWithCode(128 + SIGINT), "");
}

TEST(EndSignalsDeathTest, SignalDuringAShutdownAlreadyBegunEndsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        end_signals_install();
        shutting_down.store(1);
        raise(SIGHUP);
        _exit(1);
      },
      ::testing::ExitedWithCode(128 + SIGHUP), "");
}

TEST(EndSignals, WithoutASignalTheEndIsStatusZero) {
  EXPECT_FALSE(end_signal_received());
  EXPECT_EQ(end_signal_status(), 0);
}

}  // namespace
