// The timed prompt's passes: a pass that wakes for a key takes it and presents its echo in the
// same frame; keys faster than the passes are all taken, in order, one a pass; a release goes to
// the next slot's pass; without keys the passes keep to the limiter's rate; the time-out fires
// while keys keep arriving.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "display/frame_ring.h"
#include "input/window_keys.h"
#include "game/game_driver.h"
#include "game/game_play.h"
#include "scenes.h"
#include "texts.h"

namespace {

// What one pass presented: the code it took and its frame's echo row.
struct Pass {
  int32_t code;
  std::string echo;
  std::chrono::steady_clock::time_point at;
};

std::mutex passes_mutex;
std::vector<Pass> passes;

// On the program thread, right after the pass presented its frame: the newest frame is it.
void record_pass(int32_t code) {
  const FrameSlot& slot = FrameRing[newest_slot.load()];
  const FrameText f = frame_to_text(slot.pixels.load(), slot.width.load(), slot.height.load());
  const int32_t row = GameDriver::prompt_row(f);
  std::lock_guard lock(passes_mutex);
  passes.push_back(Pass{code, row != 0 ? f.row(row) : "", std::chrono::steady_clock::now()});
}

class PromptPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear();
    prompt_pass_observer_set(record_pass);
  }
  void TearDown() override { prompt_pass_observer_set(nullptr); }
  static void clear() {
    std::lock_guard lock(passes_mutex);
    passes.clear();
  }
  static std::vector<Pass> taken() {
    std::lock_guard lock(passes_mutex);
    return passes;
  }
  static bool echo_reads(GameDriver& game, const std::string& shown) {
    return game.wait_for([&](const FrameText& f) {
      const int32_t r = GameDriver::prompt_row(f);
      return r != 0 && f.row(r) == shown;
    });
  }
};

TEST_F(PromptPassTest, APassThatTakesAKeyPresentsItsEcho) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  clear();
  // One key at a time, each while the prompt waits for its next slot.
  const std::string keys = "look";
  for (size_t i = 0; i < keys.size(); ++i) {
    game.press(static_cast<unsigned char>(keys[i]));
    ASSERT_TRUE(echo_reads(game, "> " + GameDriver::echo_of(keys.substr(0, i + 1))));
  }
  std::string typed;
  int presses = 0;
  for (const Pass& p : taken()) {
    if (p.code > 0) {
      typed += char(std::toupper(p.code));
      ++presses;
    }
    // The row reads without its trailing blanks.
    EXPECT_EQ(p.echo, typed.empty() ? ">" : "> " + typed) << "code " << p.code;
  }
  EXPECT_EQ(presses, 4);
}

TEST_F(PromptPassTest, KeysFasterThanThePassesAreAllTakenInOrderOneAPass) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  clear();
  const std::string keys = "examine the mirror";
  game.type(keys);  // all at once: far faster than 30 a second
  ASSERT_TRUE(echo_reads(game, "> EXAMINE THE MIRROR")) << game.screen().dump();
  std::vector<int32_t> pressed;
  for (const char c : keys) {
    pressed.push_back(c);
    pressed.push_back(-c);
  }
  std::vector<int32_t> codes;
  // The last key's release comes a pass after its echo.
  game.wait_for([&](const FrameText&) {
    codes.clear();
    for (const Pass& p : taken()) {
      if (p.code != 0) codes.push_back(p.code);
    }
    return codes.size() >= pressed.size();
  });
  ASSERT_EQ(codes.size(), pressed.size());
  EXPECT_EQ(codes, pressed);
}

// Keys typed at an ordinary pace, each released a little after it went down (a release wakes
// no one): the press has a pass of its own, and the release goes to the next slot's pass, not to
// a pass after it or to one that another key wakes.
TEST_F(PromptPassTest, AReleaseGoesToTheNextSlotsPass) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  for (const char c : std::string("look")) {
    clear();
    on_char_key(static_cast<unsigned char>(c), true, 0);
    // Polls the passes alone, so that the release follows the press's pass closely.
    const auto took = [](int32_t code) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (std::chrono::steady_clock::now() < until) {
        for (const Pass& p : taken()) {
          if (p.code == code) return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      return false;
    };
    ASSERT_TRUE(took(c));
    on_char_key(static_cast<unsigned char>(c), false, 0);
    const auto released = std::chrono::steady_clock::now();
    ASSERT_TRUE(took(-c)) << "the release of " << c << " was not taken";
    std::vector<Pass> seen = taken();
    // A slot's pass may have been under way when the key went down.
    while (seen.front().code == 0) seen.erase(seen.begin());
    ASSERT_EQ(seen.front().code, c);
    ASSERT_EQ(seen.back().code, -c);
    // The prompt looks at the queue at least every 9 ms; a pass without a code that ends well
    // after the release missed it (the slot came at least 25 ms after the press's pass).
    for (size_t i = 1; i + 1 < seen.size(); ++i) {
      EXPECT_EQ(seen[i].code, 0);
      EXPECT_LT(seen[i].at - released, std::chrono::milliseconds(20)) << "pass " << i;
    }
  }
}

TEST_F(PromptPassTest, WithoutKeysThePassesKeepToThirtyASecond) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  clear();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(game.wait_for([&](const FrameText&) { return taken().size() >= 20; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::vector<Pass> seen = taken();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const Pass& p : seen) EXPECT_EQ(p.code, 0);
  // Never faster than the limiter's schedule: a late pass keeps the schedule's phase, so the
  // next may follow at once, and the interval's edges cut passes too; a few passes of slack.
  EXPECT_LE(double(seen.size()), seconds * 30 + 3) << seen.size() << " in " << seconds << " s";
}

TEST_F(PromptPassTest, TimeOutFiresWhileKeysKeepArriving) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  std::atomic<bool> typing{true};
  std::thread typist([&] {
    while (typing.load()) {
      game.press('a');
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  });
  ASSERT_TRUE(game.wait_for(
      [](const FrameText& f) { return f.row(GameDriver::prompt_row(f)).rfind("> AAA", 0) == 0; }));
  game.advance_clock_ms(10 * 60 * 1000);
  const bool timed_out = game.wait_for([](const FrameText& f) {
    return f.row(1) == kTimeOutLines[0] && f.row(2) == kTimeOutLines[1];
  });
  typing.store(false);
  typist.join();
  ASSERT_TRUE(timed_out) << game.screen().dump();
  ASSERT_TRUE(game.end_run());
}

}  // namespace
