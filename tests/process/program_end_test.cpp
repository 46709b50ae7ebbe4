// The program-end prompt: its place on the last row, the keys it ignores, the key that ends it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/conv_memory.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "input/key_ring.h"
#include "process/program_end.h"
#include "screen/image.h"
#include "screen/screen_dump.h"
#include "screen/screen_init.h"
#include "screen/screen_mode.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

#include "support/eventually.h"

using namespace std::chrono_literals;

namespace {

class ProgramEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_state_reset();
    program_handles_close = 1;
    auto_display = 0;
    conv_memory_reset();
    strings_init();
    screen_init();
    key_ring_reset();
  }
  void TearDown() override { shutting_down = 0; }

  static std::string row(int32_t n) { return screen_row_text(visible_image.get(), n); }
  static bool prompt_shown() {
    // Display goes back to automatic once the prompt is printed and the keys typed earlier are
    // dropped; only then is the page read here.
    return auto_display == 1 && row(30).rfind("Press any key to continue", 0) == 0;
  }
  // end_program on a thread of its own, which it parks for good.
  static void start_end_program() {
    std::thread([] { end_program(); }).detach();
  }
};

TEST_F(ProgramEndTest, PromptOnTheLastRowAndOnlyANewKeyEndsIt) {
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  for (int i = 1; i <= 29; ++i) print_string(string_literal_z("kept"), i < 29 ? 1 : 0);
  // Keys typed before the prompt: the last message's key and a stray extended key.
  ring_put('y', 0x15);
  ring_put(0, 0x48);
  start_end_program();
  ASSERT_TRUE(eventually(prompt_shown)) << screen_dump(visible_image.get());
  EXPECT_EQ(program_handles_close, 0) << "the close button ends the run from now on";
  EXPECT_EQ(key_ring_head(), key_ring_tail());
  EXPECT_EQ(program_thread_parked, 1);
  EXPECT_EQ(program_ended, 0) << "the queued keys did not answer the prompt";
  for (int i = 1; i <= 29; ++i) EXPECT_EQ(row(i), "kept" + std::string(76, ' ')) << i;
  EXPECT_EQ(row(30), "Press any key to continue" + std::string(55, ' '));
  ring_put(0, 0x3B);  // F1
  ASSERT_TRUE(eventually([] { return program_ended == 1; }));
  EXPECT_TRUE(eventually([] { return (thread_exit_bits & 1) == 1; }));
}

TEST_F(ProgramEndTest, AFloodOfKeysAnswersThePromptRatherThanHoldingItOff) {
  for (int i = 0; i < kKeyRingKeys; ++i) ring_put('a', 0x1E);
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    while (!stop) ring_put('k', 0x25);
  });
  start_end_program();
  EXPECT_TRUE(eventually([] { return program_ended == 1; }, 10s));
  stop = true;
  flood.join();
  EXPECT_TRUE(eventually([] { return (thread_exit_bits & 1) == 1; }));
}

TEST_F(ProgramEndTest, TextScreenPromptOnRow25) {
  print_string(string_literal_z("first"), 1);
  start_end_program();
  ASSERT_TRUE(
      eventually([] { return auto_display == 1 && row(25).rfind("Press any key", 0) == 0; }));
  EXPECT_EQ(row(1), "first" + std::string(75, ' '));
  ring_put('\r', 0x1C);
  EXPECT_TRUE(eventually([] { return (thread_exit_bits & 1) == 1; }));
  EXPECT_EQ(program_ended, 1);
}

TEST_F(ProgramEndTest, ShutdownWhileThePromptWaitsParksWithoutAKey) {
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  start_end_program();
  ASSERT_TRUE(eventually(prompt_shown));
  shutting_down = 1;
  EXPECT_TRUE(eventually([] { return (thread_exit_bits & 1) == 1; }));
  EXPECT_EQ(program_ended, 0);
}

}  // namespace
