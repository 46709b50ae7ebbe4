// The real window on screens of 1280 x 1024, 2560 x 1440 and 3840 x 2160, each an X server of
// its own: the first window size, frames drawn as exact blocks of pixels, resizing by the window
// system, Alt+Enter for full screen, the close button and the end prompt, and mouse positions
// in frame pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "program/scenes.h"
#include "screen_server.h"
#include "support/headless_frame.h"
#include "x_session.h"

using namespace std::chrono_literals;

namespace {

using Size = std::pair<int, int>;

using Frame = HeadlessFrame;

// A window of ww x wh showing the frame k times enlarged at (x, y), black around it.
std::vector<uint32_t> blocks(const Frame& f, int k, int x, int y, int ww, int wh) {
  std::vector<uint32_t> out(size_t(ww) * wh, 0);
  for (int j = 0; j < f.height * k; ++j) {
    for (int i = 0; i < f.width * k; ++i) {
      out[size_t(y + j) * ww + x + i] = f.pixels[size_t(j / k) * f.width + i / k];
    }
  }
  return out;
}

std::string size_text(Size s) {
  return std::to_string(s.first) + "x" + std::to_string(s.second);
}

bool xdotool(const std::string& arguments) {
  return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

class ScaleWindowTest : public ::testing::Test {
 protected:
  // Starts the screen; false (with the test failed) when no server could be started.
  bool screen(int width, int height) {
    x_.reset();
    server_.reset();  // before the next server takes DISPLAY
    server_ = std::make_unique<ScreenServer>(width, height);
    if (!server_->ok()) {
      ADD_FAILURE() << "no Xvfb of " << width << "x" << height;
      return false;
    }
    x_ = std::make_unique<XSession>();
    return x_->ok();
  }
  void TearDown() override {
    x_.reset();
    server_.reset();
  }
  // Waits for the window's size, moves it to the screen's corner (without a window manager it
  // may sit partly off screen, where its pixels cannot be read).
  bool sized(Window w, Size size) {
    const bool ok = eventually([&] { return x_->size(w) == size; });
    if (ok) x_->move_to_origin(w);
    return ok;
  }
  std::unique_ptr<ScreenServer> server_;
  std::unique_ptr<XSession> x_;
};

TEST_F(ScaleWindowTest, FirstWindowIsTheLargestMultipleInThreeQuartersOfTheScreen) {
  struct Case {
    int width, height;
    Size window;
  };
  for (const Case& c : {Case{1280, 1024, {640, 480}}, Case{2560, 1440, {1280, 960}},
                        Case{3840, 2160, {1920, 1440}}}) {
    ASSERT_TRUE(screen(c.width, c.height));
    Process game(FUNHOUSE_EXE, {});
    const Window w = x_->find("Funhouse", 20s);
    ASSERT_NE(w, 0u) << c.width;
    EXPECT_TRUE(sized(w, c.window)) << c.width << ": " << size_text(x_->size(w));
    // The close button still ends the run.
    x_->send_close(w);
    EXPECT_EQ(game.wait_exit(20s), 0) << c.width;
  }
}

TEST_F(ScaleWindowTest, FramesAreExactBlocksAndAFrameSizeChangeKeepsTheMultiple) {
  const Frame start = headless_frame(draw_start_scene);
  const Frame game = headless_frame(draw_game_scene);
  struct Case {
    int width, height;
    int start_multiple, game_multiple;  // 640 x 400, then 640 x 480
  };
  // On the largest screen four times the start screen fits three quarters of it, four times
  // the game's frame does not.
  for (const Case& c : {Case{2560, 1440, 2, 2}, Case{3840, 2160, 4, 3}}) {
    ASSERT_TRUE(screen(c.width, c.height));
    Process program(E2E_PROGRAM_EXE, {"screens"});
    const Window w = x_->find("Untitled", 20s);
    ASSERT_NE(w, 0u);
    const int ks = c.start_multiple, kg = c.game_multiple;
    ASSERT_TRUE(sized(w, {640 * ks, 400 * ks})) << size_text(x_->size(w));
    EXPECT_TRUE(eventually([&] {
      return x_->pixels(w) == blocks(start, ks, 0, 0, 640 * ks, 400 * ks);
    })) << c.width;
    ASSERT_TRUE(x_->type_keys(w, "space"));
    ASSERT_TRUE(sized(w, {640 * kg, 480 * kg})) << size_text(x_->size(w));
    EXPECT_TRUE(eventually([&] {
      return x_->pixels(w) == blocks(game, kg, 0, 0, 640 * kg, 480 * kg);
    })) << c.width;
    x_->send_close(w);
    EXPECT_EQ(program.wait_exit(20s), 0);
  }
}

TEST_F(ScaleWindowTest, ResizedWindowShowsTheLargestMultipleCentredOnBlack) {
  const Frame game = headless_frame(draw_game_scene);
  ASSERT_TRUE(screen(2560, 1440));
  Process program(E2E_PROGRAM_EXE, {"screens"});
  const Window w = x_->find("Untitled", 20s);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(sized(w, {1280, 800}));
  ASSERT_TRUE(x_->type_keys(w, "space"));
  ASSERT_TRUE(sized(w, {1280, 960}));
  struct Case {
    Size window;
    int multiple, x, y;
  };
  for (const Case& c : {Case{{1500, 1100}, 2, 110, 70}, Case{{2000, 1440}, 3, 40, 0},
                        Case{{700, 500}, 1, 30, 10}}) {
    ASSERT_TRUE(xdotool("windowsize " + std::to_string(w) + " " + std::to_string(c.window.first) +
                        " " + std::to_string(c.window.second)));
    ASSERT_TRUE(sized(w, c.window)) << "the window stays as the player made it";
    const std::vector<uint32_t> want =
        blocks(game, c.multiple, c.x, c.y, c.window.first, c.window.second);
    EXPECT_TRUE(eventually([&] { return x_->pixels(w) == want; })) << size_text(c.window);
  }
  // Smaller than the frame: shrunk with its proportions (smoothed), black beside it.
  ASSERT_TRUE(xdotool("windowsize " + std::to_string(w) + " 500 300"));
  ASSERT_TRUE(sized(w, {500, 300}));
  const auto shrunk = [&] {
    const std::vector<uint32_t> p = x_->pixels(w);
    if (p.size() != 500u * 300) return false;
    bool bars_black = true, frame_shown = false;
    for (int y = 0; y < 300; ++y) {
      for (int xx = 0; xx < 500; ++xx) {
        const uint32_t v = p[size_t(y) * 500 + xx];
        if (xx < 50 || xx >= 450)
          bars_black = bars_black && v == 0;
        else
          frame_shown = frame_shown || v != 0;
      }
    }
    return bars_black && frame_shown;
  };
  EXPECT_TRUE(eventually(shrunk));
  x_->send_close(w);
  EXPECT_EQ(program.wait_exit(20s), 0);
}

TEST_F(ScaleWindowTest, AltEnterFillsTheScreenAndReturnsWithoutReachingTheProgram) {
  const Frame game = headless_frame(draw_game_scene);
  ASSERT_TRUE(screen(2560, 1440));
  Process program(E2E_PROGRAM_EXE, {"keys"});
  const Window w = x_->find("e2e keys", 20s);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(sized(w, {1280, 960}));
  ASSERT_TRUE(x_->type_keys(w, "alt+Return"));
  ASSERT_TRUE(sized(w, {2560, 1440})) << size_text(x_->size(w));
  EXPECT_TRUE(eventually([&] { return x_->pixels(w) == blocks(game, 3, 320, 0, 2560, 1440); }));
  ASSERT_TRUE(x_->type_keys(w, "alt+Return"));
  ASSERT_TRUE(sized(w, {1280, 960})) << size_text(x_->size(w));
  EXPECT_TRUE(eventually([&] { return x_->pixels(w) == blocks(game, 2, 0, 0, 1280, 960); }));
  // Enter alone is the program's; the toggles were not.
  ASSERT_TRUE(x_->type_keys(w, "a Return"));
  EXPECT_TRUE(eventually([&] { return x_->title(w) == "e2e keys 97 13"; })) << x_->title(w);
  x_->send_close(w);
  EXPECT_EQ(program.wait_exit(20s), 0);
}

TEST_F(ScaleWindowTest, EndPromptEndsTheRunWithStatusZeroAtTwice) {
  ASSERT_TRUE(screen(2560, 1440));
  Process program(E2E_PROGRAM_EXE, {"prompt"});
  const Window w = x_->find("e2e prompt", 20s);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(sized(w, {1280, 960}));
  // The prompt is on the last text row, two window rows per frame row.
  const auto prompt_visible = [&] {
    const std::vector<uint32_t> p = x_->pixels(w);
    if (p.size() != 1280u * 960) return false;
    for (size_t i = 1280 * 928; i < p.size(); ++i) {
      if (p[i] != 0) return true;
    }
    return false;
  };
  ASSERT_TRUE(eventually(prompt_visible));
  ASSERT_TRUE(x_->type_keys(w, "a"));
  EXPECT_EQ(program.wait_exit(20s), 0);
}

TEST_F(ScaleWindowTest, MousePositionsArriveInFramePixels) {
  const Frame game = headless_frame(draw_game_scene);
  ASSERT_TRUE(screen(2560, 1440));
  Process program(SCALE_PROGRAM_EXE, {"mouse"});
  const Window w = x_->find("scale mouse", 20s);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(sized(w, {1280, 960}));
  const std::string id = std::to_string(w);
  ASSERT_TRUE(xdotool("mousemove --window " + id + " 201 101 click 1"));
  EXPECT_TRUE(eventually([&] { return x_->title(w) == "scale mouse 100 50"; })) << x_->title(w);
  ASSERT_TRUE(xdotool("mousemove --window " + id + " 1279 959 click 1"));
  EXPECT_TRUE(eventually([&] { return x_->title(w) == "scale mouse 639 479"; })) << x_->title(w);
  // Resized, the frame twice its size sits 110, 70 from the corner.
  ASSERT_TRUE(xdotool("windowsize " + id + " 1500 1100"));
  ASSERT_TRUE(sized(w, {1500, 1100}));
  ASSERT_TRUE(eventually([&] { return x_->pixels(w) == blocks(game, 2, 110, 70, 1500, 1100); }))
      << "the frame is drawn at its new place";
  ASSERT_TRUE(xdotool("mousemove --window " + id + " 711 471 click 1"));
  EXPECT_TRUE(eventually([&] { return x_->title(w) == "scale mouse 300 200"; })) << x_->title(w);
  ASSERT_TRUE(xdotool("mousemove --window " + id + " 5 5 click 1"));
  EXPECT_TRUE(eventually([&] { return x_->title(w) == "scale mouse 0 0"; })) << x_->title(w);
  ASSERT_TRUE(x_->type_keys(w, "a"));
  ASSERT_TRUE(x_->type_keys(w, "b"));
  EXPECT_EQ(program.wait_exit(20s), 0);
}

}  // namespace
