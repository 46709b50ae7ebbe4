// The statement model seen from outside: an error names the statement it happened in, its
// conditions count as true, and the game goes on with the next statement.
#include <gtest/gtest.h>

#include "game/game_driver.h"
#include "game/game_play.h"
#include "game_state.h"

namespace {

TEST(GameStatements, AnErrorInTheCompassNamesEachStatementAndTheTurnGoesOn) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  // A location outside the exit table: every compass test fails its lookup with error 9.
  ::game->location = 16;
  ASSERT_TRUE(game.submit("GO  NORTH"));
  ASSERT_TRUE(game.wait_for_prompt()) << game.screen().dump();
  const std::vector<std::string> expected = {
      "Unhandled Error #9: Line:60\nSubscript out of range\nContinue?",
      "Unhandled Error #9: Line:62\nSubscript out of range\nContinue?",
      "Unhandled Error #9: Line:64\nSubscript out of range\nContinue?",
      "Unhandled Error #9: Line:67\nSubscript out of range\nContinue?",
  };
  EXPECT_EQ(game.boxes(), expected);
  // The failed tests counted as true, and their prints were skipped: no letter and no line
  // break where the compass letters would go, so the bar moves up behind the indent.
  const FrameText f = game.screen();
  EXPECT_EQ(f.row(15), std::string(38, ' ') + "*---------------------------------*  +") << f.dump();
  EXPECT_EQ(f.row(16), " *------------------------------------*");
  EXPECT_EQ(f.row(17), "");
  EXPECT_EQ(f.row(18), "If you are stuck just type HELP.");
}

}  // namespace
