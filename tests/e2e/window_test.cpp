// The real executables under X: the window fits its frames and shows them pixel for pixel,
// the close button and the end prompt end the run with status 0, dialogs answer to the keyboard.
#include <gtest/gtest.h>

#include <memory>

#include "core/conv_memory.h"
#include "core/run_state.h"
#include "display/frame_build.h"
#include "display/frame_ring.h"
#include "program/scenes.h"
#include "screen/screen_init.h"
#include "strings/string_store.h"
#include "x_session.h"

using namespace std::chrono_literals;

namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x.ok()) GTEST_SKIP() << "no X display";
  }
  XSession x;
};

// The frame the runtime builds for the scene, without threads or window, as 0xRRGGBB.
std::vector<uint32_t> headless_frame(void (*scene)()) {
  frame_ring_reset();
  frame_build_reset();
  scene();
  build_frame();
  const FrameSlot& slot = FrameRing[newest_slot.load()];
  std::vector<uint32_t> out(slot.pixels.load(),
                            slot.pixels.load() + size_t(slot.width) * slot.height);
  for (uint32_t& p : out) p &= 0xFFFFFF;
  return out;
}

TEST_F(WindowTest, FitsTheStartScreenThenMode12AndShowsTheFramesExactly) {
  conv_memory_reset();
  strings_init();
  screen_init();
  const std::vector<uint32_t> start_frame = headless_frame(draw_start_scene);
  const std::vector<uint32_t> game_frame = headless_frame(draw_game_scene);

  Process program(E2E_PROGRAM_EXE, {"screens"});
  const Window w = x.find("Untitled", 20s);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(eventually([&] { return x.size(w) == std::make_pair(640, 400); }));
  x.move_to_origin(w);
  EXPECT_TRUE(eventually([&] { return x.pixels(w) == start_frame; }));

  ASSERT_TRUE(x.type_keys(w, "space"));
  ASSERT_TRUE(eventually([&] { return x.size(w) == std::make_pair(640, 480); }));
  EXPECT_TRUE(eventually([&] { return x.pixels(w) == game_frame; }));
  // The player may resize the window: no size is fixed.
  const XSession::SizeLimits limits = x.size_limits(w);
  EXPECT_LE(limits.min_width, 1);
  EXPECT_LE(limits.min_height, 1);
  EXPECT_TRUE(limits.max_width == 0 || limits.max_width > 640);
  EXPECT_TRUE(limits.max_height == 0 || limits.max_height > 480);

  x.send_close(w);
  EXPECT_EQ(program.wait_exit(20s), 0);
}

TEST_F(WindowTest, CloseButtonEndsTheGameWithStatusZero) {
  Process game(FUNHOUSE_EXE, {});
  const Window w = x.find("Funhouse", 20s);
  ASSERT_NE(w, 0u);
  x.send_close(w);
  EXPECT_EQ(game.wait_exit(20s), 0);
}

TEST_F(WindowTest, BurstOfCloseRequestsEndsTheGameWithStatusZero) {
  Process game(FUNHOUSE_EXE, {});
  const Window w = x.find("Funhouse", 20s);
  ASSERT_NE(w, 0u);
  for (int i = 0; i < 25; ++i) x.send_close(w);
  EXPECT_EQ(game.wait_exit(20s), 0);
}

TEST_F(WindowTest, WindowSurvivesCloseRequestsTheProgramHandles) {
  Process program(E2E_PROGRAM_EXE, {"handles-close"});
  const Window w = x.find("e2e handles-close", 20s);
  ASSERT_NE(w, 0u);
  for (int i = 0; i < 25; ++i) x.send_close(w);
  ASSERT_TRUE(eventually([&] { return x.title(w).rfind("e2e handles-close ", 0) == 0; }))
      << "the program saw the requests";
  EXPECT_TRUE(program.running());
  EXPECT_TRUE(x.exists(w));
  // At the end prompt the close button ends the run at once, without a key.
  ASSERT_TRUE(x.type_keys(w, "Return"));
  EXPECT_FALSE(program.wait_exit(300ms)) << "the prompt waits";
  x.send_close(w);
  EXPECT_EQ(program.wait_exit(20s), 0);
}

// The end prompt is on the screen once the last text row of the window is not all black.
bool prompt_visible(XSession& x, Window w) {
  const std::vector<uint32_t> p = x.pixels(w);
  if (p.size() != 640u * 480) return false;
  for (size_t i = 640 * 464; i < p.size(); ++i) {
    if (p[i] != 0) return true;
  }
  return false;
}

TEST_F(WindowTest, EndPromptEndsAfterOneKey) {
  Process program(E2E_PROGRAM_EXE, {"prompt"});
  const Window w = x.find("e2e prompt", 20s);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(eventually([&] { return x.size(w) == std::make_pair(640, 480); }));
  x.move_to_origin(w);
  ASSERT_TRUE(eventually([&] { return prompt_visible(x, w); }));
  ASSERT_TRUE(x.type_keys(w, "a"));
  EXPECT_EQ(program.wait_exit(20s), 0);
}

TEST_F(WindowTest, ErrorDialogIsAnsweredWithTheKeyboard) {
  struct Case {
    const char* key;
    bool goes_on;  // Yes: the program continues to its end prompt
  };
  for (const Case& c : {Case{"y", true}, Case{"n", false}, Case{"Escape", false}}) {
    Process program(E2E_PROGRAM_EXE, {"error"});
    const Window dialog = x.find("Unhandled Error #9", 20s);
    ASSERT_NE(dialog, 0u) << c.key;
    ASSERT_TRUE(x.type_keys(dialog, c.key));
    if (c.goes_on) {
      const Window w = x.find("e2e error", 20s);
      ASSERT_NE(w, 0u);
      x.move_to_origin(w);
      ASSERT_TRUE(eventually([&] { return prompt_visible(x, w); })) << c.key;
      EXPECT_TRUE(program.running());
      ASSERT_TRUE(x.type_keys(w, "a"));
    }
    EXPECT_EQ(program.wait_exit(20s), 0) << c.key;
  }
}

TEST_F(WindowTest, FatalErrorBoxThenTheProcessEndsWithStatusZero) {
  Process program(E2E_PROGRAM_EXE, {"fatal"});
  const Window box = x.find("Critical Error #12", 20s);
  ASSERT_NE(box, 0u);
  EXPECT_TRUE(program.running());
  ASSERT_TRUE(x.type_keys(box, "Return"));
  EXPECT_EQ(program.wait_exit(20s), 0);
}

TEST_F(WindowTest, PauseBreakAndShiftTabReachTheKeyboardLayer) {
  Process program(E2E_PROGRAM_EXE, {"keys"});
  const Window w = x.find("e2e keys", 20s);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(x.type_keys(w, "a"));
  ASSERT_TRUE(eventually([&] { return x.title(w) == "e2e keys 97"; })) << x.title(w);
  ASSERT_TRUE(x.type_keys(w, "shift+Tab"));
  ASSERT_TRUE(eventually([&] { return x.title(w) == "e2e keys 97 0:15"; })) << x.title(w);
  // The key after Pause only ends the pause.
  ASSERT_TRUE(x.type_keys(w, "Pause b c"));
  ASSERT_TRUE(eventually([&] { return x.title(w) == "e2e keys 97 0:15 99"; })) << x.title(w);
  ASSERT_TRUE(x.type_keys(w, "ctrl+Pause"));
  EXPECT_EQ(program.wait_exit(20s), 0) << "Break ends the run";
}

TEST_F(WindowTest, ResizeModeKeepsTheFrameProportionsAndStretchesIt) {
  conv_memory_reset();
  strings_init();
  screen_init();
  const std::vector<uint32_t> frame = headless_frame(draw_start_scene);

  Process program(E2E_PROGRAM_EXE, {"resize"});
  const Window w = x.find("e2e resize", 20s);
  ASSERT_NE(w, 0u);
  // The window keeps its width and takes the frame's proportions: 1024 x 552 becomes 1024 x 640.
  ASSERT_TRUE(eventually([&] { return x.size(w) == std::make_pair(1024, 640); }))
      << x.size(w).first << "x" << x.size(w).second;
  x.move_to_origin(w);
  x.resize(w, 1200, 640);
  ASSERT_TRUE(eventually([&] { return x.size(w) == std::make_pair(1200, 750); }))
      << x.size(w).first << "x" << x.size(w).second;
  // Each window pixel shows the frame pixel under its centre (nearest); a few on texel edges
  // may round the other way.
  const auto stretched = [&] {
    const std::vector<uint32_t> p = x.pixels(w);
    if (p.size() != 1200u * 750) return false;
    size_t same = 0;
    for (int y = 0; y < 750; ++y) {
      for (int xx = 0; xx < 1200; ++xx) {
        const int fx = int((xx + 0.5) * 640 / 1200), fy = int((y + 0.5) * 400 / 750);
        same += p[size_t(y) * 1200 + xx] == frame[size_t(fy) * 640 + fx];
      }
    }
    return same >= 1200u * 750 * 99 / 100;
  };
  EXPECT_TRUE(eventually(stretched));
  x.send_close(w);
  EXPECT_EQ(program.wait_exit(20s), 0);
}

TEST_F(WindowTest, OrderlyEndGivesStatusZeroEveryTime) {
  constexpr int kRuns = 50, kTogether = 5;
  for (int run = 0; run < kRuns; run += kTogether) {
    std::vector<std::unique_ptr<Process>> batch;
    for (int i = 0; i < kTogether; ++i) {
      batch.push_back(std::make_unique<Process>(E2E_PROGRAM_EXE, std::vector<std::string>{"quit"}));
    }
    for (int i = 0; i < kTogether; ++i) {
      EXPECT_EQ(batch[i]->wait_exit(30s), 0) << "run " << run + i;
    }
  }
}

}  // namespace
