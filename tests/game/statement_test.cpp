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
  ASSERT_TRUE(game.submit("INV"));
  ASSERT_TRUE(game.wait_for_row(1, "INVENTORY..."));
  // A location outside the exit table: every compass test of the next turn fails its lookup.
  game.run_on_program_thread([] { ::game->location = 16; });
  ASSERT_TRUE(game.wait_for([&](const FrameText&) { return !game.boxes().empty(); }));
  if (game.screen().row(1) == "INVENTORY...") {
    ASSERT_TRUE(game.leave_screen());
  }
  // The screen may have ended by itself (its wait's condition counts as true after the error)
  // just as the key was pressed: the key then reaches the prompt, which echoes it at once.
  ASSERT_TRUE(game.wait_for([](const FrameText& f) {
    const int32_t r = GameDriver::prompt_row(f);
    return r != 0 && (f.row(r) == ">" || f.row(r) == "> K") && !f.row(2).empty();
  })) << game.screen().dump();
  if (game.screen().row(GameDriver::prompt_row(game.screen())) == "> K") game.backspace();
  ASSERT_TRUE(game.wait_for_prompt()) << game.screen().dump();
  std::vector<std::string> boxes = game.boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.front().rfind("Unhandled Error #5: Line:", 0), 0u) << boxes.front();
  boxes.erase(boxes.begin());
  const std::vector<std::string> expected = {
      "Unhandled Error #9: Line:60\nSubscript out of range\nContinue?",
      "Unhandled Error #9: Line:62\nSubscript out of range\nContinue?",
      "Unhandled Error #9: Line:64\nSubscript out of range\nContinue?",
      "Unhandled Error #9: Line:67\nSubscript out of range\nContinue?",
  };
  EXPECT_EQ(boxes, expected);
  // The failed tests counted as true, and their prints were skipped: no letter and no line
  // break where the compass letters would go, so the bar moves up behind the indent.
  const FrameText f = game.screen();
  EXPECT_EQ(f.row(15), std::string(38, ' ') + "*---------------------------------*  +") << f.dump();
  EXPECT_EQ(f.row(16), " *------------------------------------*");
  EXPECT_EQ(f.row(17), "");
  EXPECT_EQ(f.row(18), "If you are stuck just type HELP.");
}

}  // namespace
