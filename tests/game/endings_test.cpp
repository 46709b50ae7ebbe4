// The three endings: the pin, quitting and running out of time, each closed by the end prompt.
#include <gtest/gtest.h>

#include "core/run_state.h"
#include "game/game_driver.h"
#include "game/game_play.h"
#include "numbers/timing.h"
#include "texts.h"

namespace {

// Moving the clock forward by this much runs the countdown out in the time-out tests below.
constexpr int64_t kTenMinutesMs = 10 * 60 * 1000;
const std::string kEndPrompt = "Press any key to continue";

// True once the two time-out lines fill rows 1 and 2 and the end prompt stands on row 30.
bool time_out_shown(const FrameText& f) {
  return f.row(1) == kTimeOutLines[0] && f.row(2) == kTimeOutLines[1] && f.row(30) == kEndPrompt;
}

// The good ending draws rows 1 to 4 and the end prompt in green, with rows 5 to 29 blank. The
// program only counts as ended after end_run's key, and no runtime error box may have appeared.
TEST(GameEndings, TakingThePinEndsTheGameInGreen) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  ASSERT_TRUE(walk_to(game, 14));
  ASSERT_TRUE(game.submit("take pin"));
  // Frames built while the page is drawn may show it half done: wait for the whole of it.
  ASSERT_TRUE(game.wait_for([](const FrameText& f) {
    for (int i = 0; i < 4; ++i) {
      if (f.row(1 + i) != kGoodEndingLines[i] || f.colour(1 + i, 1) != kFrameGreen) return false;
    }
    return f.row(30) == kEndPrompt && f.colour(30, 1) == kFrameGreen;
  })) << game.screen().dump();
  const FrameText f = game.screen();
  for (int row = 5; row <= 29; ++row) EXPECT_EQ(f.row(row), "") << row << "\n" << f.dump();
  EXPECT_EQ(program_ended.load(), 0);
  ASSERT_TRUE(game.end_run());
  EXPECT_EQ(program_ended.load(), 1);
  EXPECT_TRUE(game.boxes().empty());
}

// At location 13 GET PIN leaves the location on screen. One step north reaches 14, where the same
// command ends the game.
TEST(GameEndings, GetPinWorksWithoutTalkingAndOnlyOnce) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  ASSERT_TRUE(walk_to(game, 13));
  ASSERT_TRUE(game.command("GET PIN"));
  EXPECT_TRUE(shows_location(game.screen(), 13)) << "the pin is only at the exit";
  ASSERT_TRUE(game.command("N"));
  ASSERT_TRUE(game.submit("GET PIN"));
  ASSERT_TRUE(game.wait_for_row(1, std::string(kGoodEndingLines[0])));
  ASSERT_TRUE(game.end_run());
}

class GameQuit : public ::testing::TestWithParam<const char*> {};

// Each quit word, in any case and with surrounding blanks, puts the light-grey end prompt on row
// 30. The turn screen of location 1 stays above it.
TEST_P(GameQuit, EndsAtOnceWithTheEndPromptUnderTheTurnScreen) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  ASSERT_TRUE(game.submit(GetParam()));
  ASSERT_TRUE(game.wait_for_row(30, kEndPrompt)) << game.screen().dump();
  const FrameText f = game.screen();
  EXPECT_EQ(f.row(19), kHelpHint);
  EXPECT_TRUE(shows_location(f, 1));
  EXPECT_EQ(f.colour(30, 1), kFrameLightGrey);
  ASSERT_TRUE(game.end_run());
  EXPECT_EQ(program_ended.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryWord, GameQuit, ::testing::Values("END", "quit", " Exit ", "q"));

// Part of a command is typed at the prompt when the clock jumps ten minutes ahead. The time-out
// must replace it without Enter. No countdown seen earlier may read zero or less, and a malformed
// row fails too, since countdown_seconds gives -1 for it.
TEST(GameEndings, RunningOutOfTimeAtThePromptShowsTheTimeOutInTheSamePass) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  game.type("nor");
  ASSERT_TRUE(game.wait_for(
      [](const FrameText& f) { return f.row(GameDriver::prompt_row(f)) == "> NOR"; }));
  game.advance_clock_ms(kTenMinutesMs);
  ASSERT_TRUE(game.wait_for(time_out_shown)) << game.screen().dump();
  const FrameText f = game.screen();
  for (int row = 3; row <= 29; ++row) EXPECT_EQ(f.row(row), "") << row << "\n" << f.dump();
  const auto seen = game.countdowns_seen();
  ASSERT_FALSE(seen.empty());
  for (const std::string& c : seen) {
    if (c == kTimeOutLines[1]) continue;
    EXPECT_GT(countdown_seconds(c), 0) << "'" << c << "'";
  }
  ASSERT_TRUE(game.end_run());
}

// wait_until_sleeping makes sure the help screen's wait has begun before the key that ends it is
// pressed.
TEST(GameEndings, TimeRunsOnWhileTheHelpScreenWaits) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  ASSERT_TRUE(game.submit("HELP"));
  ASSERT_TRUE(game.wait_for_row(13, "PRESS ANY KEY..."));
  game.advance_clock_ms(kTenMinutesMs);
  ASSERT_TRUE(game.wait_until_sleeping());
  game.press(' ');
  ASSERT_TRUE(game.leave_screen());
  ASSERT_TRUE(game.wait_for(time_out_shown)) << game.screen().dump();
  for (const std::string& c : game.countdowns_seen()) {
    if (c == kTimeOutLines[1]) continue;
    EXPECT_GT(countdown_seconds(c), 0) << "'" << c << "'";
  }
}

TEST(GameEndings, CountdownKeepsItsDeadlineAcrossMidnight) {
  GameDriver game;
  ASSERT_TRUE(game.wait_for_row(3, std::string(kOpeningLines[0])));
  // The clock reads 23:59:00 when the opening key is pressed.
  const int64_t since_start = clock_ms() - int64_t(start_clock_ms.load());
  // Subtracting the time elapsed since start_clock_ms sets the time of day now to 86,400,000 -
  // 60,000 ms, one minute before midnight. The ten-minute deadline therefore falls at 00:09:00 the
  // next day.
  start_ms_of_day.store(uint32_t(86'400'000 - 60'000 - since_start));
  game.press(' ');
  ASSERT_TRUE(game.wait_for_prompt());
  game.advance_clock_ms(2 * 60 * 1000);
  double left = -1;
  // Two minutes on, 8 minutes should be left. Accepting only 0 < left <= 480 skips frames drawn
  // before the advance, and the check after it requires more than 7 minutes.
  ASSERT_TRUE(game.wait_for([&](const FrameText& f) {
    left = countdown_seconds(f.row(2));
    return left > 0 && left <= 8 * 60;
  })) << game.screen().row(2);
  EXPECT_GT(left, 7 * 60);
}

}  // namespace
