// The game executable in a real window, played with real key presses from its opening text to
// the good ending, and its turn screen compared with the frame the in-process driver builds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/x_session.h"
#include "game/frame_png.h"
#include "game/game_driver.h"
#include "game/game_play.h"
#include "texts.h"

using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Pixel rows of text row 2, where the countdown runs.
constexpr int kCountdownTop = 16;
constexpr int kCountdownBottom = 32;

class GameWindow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x.ok()) << "no X display"; }

  // The window's picture as frame pixels, empty until it has the game's size.
  std::vector<uint32_t> picture(Window w) {
    std::vector<uint32_t> p = x.pixels(w);
    if (p.size() != size_t(kWidth) * kHeight) return {};
    for (uint32_t& px : p) px |= 0xFF000000;
    return p;
  }
  FrameText text(Window w) {
    const std::vector<uint32_t> p = picture(w);
    return p.empty() ? FrameText{} : frame_to_text(p.data(), kWidth, kHeight);
  }
  bool shows(Window w, const std::function<bool(const FrameText&)>& pred) {
    return eventually([&] { return pred(text(w)); }, 30s);
  }
  // Types keys (xdotool names) once the prompt is fresh, then waits for the location.
  void step(Window w, const std::string& keys, int to) {
    ASSERT_TRUE(shows(w, fresh_prompt)) << text(w).dump();
    ASSERT_TRUE(x.type_keys(w, keys));
    ASSERT_TRUE(
        shows(w, [&](const FrameText& f) { return fresh_prompt(f) && shows_location(f, to); }))
        << keys << " to " << to << "\n"
        << text(w).dump();
  }

  XSession x;
};

TEST_F(GameWindow, PlaysFromTheOpeningToTheGoodEndingWithKeyPressesAndExitsWithZero) {
  Process game(FUNHOUSE_EXE, {});
  const Window w = x.find("Funhouse", 20s);
  ASSERT_NE(w, 0u);
  x.move_to_origin(w);
  ASSERT_TRUE(shows(w, [](const FrameText& f) { return f.row(3) == kOpeningLines[0]; }))
      << text(w).dump();
  ASSERT_TRUE(x.type_keys(w, "space"));
  ASSERT_TRUE(shows(w, [](const FrameText& f) { return fresh_prompt(f) && shows_location(f, 1); }));

  // The same turn screen built in process, pixel for pixel, the countdown row aside.
  {
    const std::vector<uint32_t> window = picture(w);
    GameDriver headless;
    ASSERT_TRUE(start_playing(headless));
    const std::vector<uint32_t> frame = headless.frame_pixels();
    ASSERT_EQ(window.size(), frame.size());
    size_t differing = 0;
    for (int y = 0; y < kHeight; ++y) {
      if (y >= kCountdownTop && y < kCountdownBottom) continue;
      for (int xp = 0; xp < kWidth; ++xp) {
        differing += window[size_t(y) * kWidth + xp] != frame[size_t(y) * kWidth + xp];
      }
    }
    if (differing != 0) {
      write_frame_png("game_window.png", window, kWidth, kHeight);
      write_frame_png("game_frame.png", frame, kWidth, kHeight);
    }
    EXPECT_EQ(differing, 0u) << "see game_window.png and game_frame.png";
  }

  const std::pair<const char*, int> walk[] = {
      {"n Return", 2},  {"e Return", 3},  {"n Return", 4},  {"n Return", 5},  {"n Return", 6},
      {"n Return", 7},  {"w Return", 8},  {"w Return", 9},  {"s Return", 10}, {"w Return", 11},
      {"n Return", 12}, {"n Return", 13}, {"n Return", 14},
  };
  for (const auto& [keys, to] : walk) step(w, keys, to);

  ASSERT_TRUE(shows(w, fresh_prompt));
  ASSERT_TRUE(x.type_keys(w, "t a k e space p i n Return"));
  ASSERT_TRUE(shows(w, [](const FrameText& f) {
    return f.row(1) == kGoodEndingLines[0] && f.colour(1, 1) == kFrameGreen &&
           f.row(30) == "Press any key to continue";
  })) << text(w).dump();
  EXPECT_FALSE(game.wait_exit(300ms)) << "the end prompt waits for a key";
  ASSERT_TRUE(x.type_keys(w, "space"));
  EXPECT_EQ(game.wait_exit(20s), 0);
}

TEST_F(GameWindow, AfterShiftAndAltComeUpInEitherOrderEnterTakesTheCommand) {
  Process game(FUNHOUSE_EXE, {});
  const Window w = x.find("Funhouse", 20s);
  ASSERT_NE(w, 0u);
  x.move_to_origin(w);
  ASSERT_TRUE(shows(w, [](const FrameText& f) { return f.row(3) == kOpeningLines[0]; }));
  ASSERT_TRUE(x.type_keys(w, "space"));
  // The Alt key comes up while Shift is held, when X calls it Meta_L.
  step(w, "n keydown alt keydown shift keyup alt keyup shift key Return", 2);
  step(w, "s keydown shift keydown alt keyup shift keyup alt key Return", 1);
  ASSERT_TRUE(x.type_keys(w, "ctrl+Pause"));
  EXPECT_EQ(game.wait_exit(20s), 0);
}

// Where the game stands when Ctrl+Scroll Lock is pressed.
enum class Stage { opening_text, prompt, response_screen, end_prompt };

class GameWindowBreak : public GameWindow, public ::testing::WithParamInterface<Stage> {};

TEST_P(GameWindowBreak, CtrlScrollLockEndsTheRunWithZero) {
  Process game(FUNHOUSE_EXE, {});
  const Window w = x.find("Funhouse", 20s);
  ASSERT_NE(w, 0u);
  x.move_to_origin(w);
  ASSERT_TRUE(shows(w, [](const FrameText& f) { return f.row(3) == kOpeningLines[0]; }));
  if (GetParam() != Stage::opening_text) {
    ASSERT_TRUE(x.type_keys(w, "space"));
    ASSERT_TRUE(shows(w, fresh_prompt)) << text(w).dump();
  }
  if (GetParam() == Stage::response_screen) {
    ASSERT_TRUE(x.type_keys(w, "h e l p Return"));
    ASSERT_TRUE(shows(w, [](const FrameText& f) { return f.row(13) == "PRESS ANY KEY..."; }))
        << text(w).dump();
  }
  if (GetParam() == Stage::end_prompt) {
    ASSERT_TRUE(x.type_keys(w, "q Return"));
    ASSERT_TRUE(shows(w, [](const FrameText& f) {
      return f.row(30) == "Press any key to continue";
    })) << text(w).dump();
  }
  ASSERT_TRUE(x.type_keys(w, "ctrl+Scroll_Lock"));
  EXPECT_EQ(game.wait_exit(20s), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryStage, GameWindowBreak,
                         ::testing::Values(Stage::opening_text, Stage::prompt,
                                           Stage::response_screen, Stage::end_prompt));

}  // namespace
