// The game's waits for a key sleep until the key comes: with the waits' backstop off, only the
// key's own wake-up can end them.
#include <gtest/gtest.h>

#include "core/run_state.h"
#include "game/game_driver.h"
#include "game/game_play.h"
#include "texts.h"

namespace {

TEST(GameWaits, OpeningHelpAndEndPromptWaitsEndByTheirKeys) {
  GameDriver game;
  program_wait_backstop_set(-1);
  ASSERT_TRUE(start_playing(game)) << game.screen().dump();
  ASSERT_TRUE(game.submit("help"));
  ASSERT_TRUE(game.wait_for_row(13, "PRESS ANY KEY...")) << game.screen().dump();
  // The help screen's untimed sleep, then its wait for a fresh key.
  ASSERT_TRUE(game.wait_until_sleeping());
  game.press(' ');
  ASSERT_TRUE(game.leave_screen());
  ASSERT_TRUE(game.submit("quit"));
  ASSERT_TRUE(game.wait_for_row(30, "Press any key to continue")) << game.screen().dump();
  EXPECT_TRUE(game.end_run());
  EXPECT_TRUE(game.boxes().empty());
}

}  // namespace
