// The worker threads together, without a window: the frame thread ends the run with status 0
// once the program has ended or the close button was pressed, and builds frames meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/events.h"
#include "core/run_state.h"
#include "display/frame_ring.h"
#include "display/racy_page_read.h"
#include "input/key_ring.h"
#include "input/key_wait.h"
#include "process/program_end.h"
#include "process/runtime_main.h"
#include "screen/image.h"
#include "screen/screen_dump.h"
#include "screen/screen_mode.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

using namespace std::chrono_literals;

namespace {

// Waits (on the test's main thread, standing in for the window thread) until the condition
// holds; the run ends the process, so this only returns when something went wrong.
template <typename Condition>
void wait_for(Condition condition) {
  const auto limit = std::chrono::steady_clock::now() + 20s;
  while (!condition() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
}

void game_with_end_prompt() {
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  print_string(string_literal_z("the end"), 1);
  end_program();
}

// A program that never ends by itself: a statement loop with its checkpoints.
void endless_statements() {
  for (;;) {
    std::this_thread::sleep_for(1ms);
    if (attention_pending.load()) check_statement(100);
  }
}

// Draws, then waits for keys for good.
void draws_then_waits_for_keys() {
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  print_string(string_literal_z("waiting"), 1);
  for (;;) {
    key_wait(true);
    check_statement(10);
  }
}

class WorkerThreadsDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(WorkerThreadsDeathTest, EndPromptAnsweredEndsWithStatusZero) {
  EXPECT_EXIT(
      {
        runtime_prepare(0, nullptr);
        // Manual display until the prompt turns it back on, after it has dropped older keys.
        auto_display = 0;
        threads_start(game_with_end_prompt);
        wait_for([] {
          // The page is read while the program thread prints, as the frame builder reads it.
          RacyPageRead racy;
          return screen_row_text(visible_image.get(), 30).rfind("Press any key", 0) == 0 &&
                 newest_slot.load() != 0;
        });
        ring_put('a', 0x1E);
        wait_for([] { return false; });
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(WorkerThreadsDeathTest, CloseButtonEndsWithStatusZeroAtTheNextCheckpoint) {
  EXPECT_EXIT(
      {
        runtime_prepare(0, nullptr);
        threads_start(endless_statements);
        wait_for([] { return frame_attempts.load() > 2; });
        close_request.fetch_or(1);
        wait_for([] { return false; });
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(WorkerThreadsDeathTest, CloseButtonHandledByTheProgramDoesNotEndTheRun) {
  EXPECT_EXIT(
      {
        runtime_prepare(0, nullptr);
        close_request_take();
        threads_start(endless_statements);
        close_request.fetch_or(1);
        // Frame passes go on past the request; then the program lets go of closing.
        const int32_t attempts = frame_attempts.load();
        wait_for([&] { return frame_attempts.load() > attempts + 3; });
        if (shutting_down.load()) std::exit(4);
        program_handles_close = 0;
        wait_for([] { return false; });
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

// While the program sleeps waiting for a key, frames still come (the drawing before the wait
// is in them) but the frame thread raises no retrace between them: it wakes once a frame.
TEST_F(WorkerThreadsDeathTest, AProgramWaitingForAKeyLeavesTheFrameThreadOneWakeAFrame) {
  EXPECT_EXIT(
      {
        runtime_prepare(0, nullptr);
        program_wait_backstop_set(-1);  // the wait ends by its signal alone
        threads_start(draws_then_waits_for_keys);
        wait_for([] {
          RacyPageRead racy;
          return program_waiting.load() == 1 && newest_slot.load() != 0 &&
                 screen_row_text(visible_image.get(), 1).rfind("waiting", 0) == 0;
        });
        // A pass begun before the wait may still raise one.
        int32_t attempts = frame_attempts.load();
        wait_for([&] { return frame_attempts.load() > attempts + 1; });
        retrace_latch = 0;
        attempts = frame_attempts.load();
        wait_for([&] { return frame_attempts.load() > attempts + 3; });
        if (retrace_latch.load() != 0) std::exit(4);
        close_request.fetch_or(1);
        wait_for([] { return false; });
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
