// The program-end prompt: its place on the last row, the keys it ignores, the key that ends it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/conv_memory.h"
#include "core/run_state.h"
#include "display/frame_build.h"
#include "display/frame_ring.h"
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
    frame_ring_reset();
    frame_build_reset();
  }
  void TearDown() override { shutting_down = 0; }

  static std::string row(int32_t n) { return screen_row_text(visible_image.get(), n); }
  // A graphics page's prompt is in a frame once the keys typed earlier are dropped; only then is
  // the page read here. No frame thread runs in these tests: the prompt builds that frame itself.
  static bool prompt_shown() {
    return newest_slot != 0 && row(30).rfind("Press any key to continue", 0) == 0;
  }
  // Whether the newest frame has ink in the pixel rectangle given.
  static bool frame_inked(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const FrameSlot& slot = FrameRing[newest_slot];
    const uint32_t* pixels = slot.pixels;
    for (int32_t y = y0; y < y1; ++y) {
      for (int32_t x = x0; x < x1; ++x) {
        if ((pixels[size_t(y) * size_t(slot.width) + size_t(x)] & 0xFFFFFF) != 0) return true;
      }
    }
    return false;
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
  // The frame shows the prompt on the last text row, and the frame thread is left nothing to
  // compare while the prompt waits.
  ASSERT_EQ(FrameRing[newest_slot].height, 480);
  EXPECT_TRUE(frame_inked(0, 29 * 16, 25 * 8, 30 * 16));
  EXPECT_FALSE(frame_inked(25 * 8, 29 * 16, 640, 30 * 16));
  EXPECT_EQ(auto_display, 0);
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
