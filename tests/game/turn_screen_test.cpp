// The opening text and the turn screen as the window shows them.
#include <gtest/gtest.h>

#include "game/game_driver.h"
#include "texts.h"

namespace {

TEST(Opening, ShowsFourLinesThenTheTurnScreenAfterAKey) {
  GameDriver game;
  ASSERT_TRUE(game.wait_for_row(3, std::string(kOpeningLines[0])));
  const FrameText f = game.screen();
  EXPECT_EQ(f.row(1), "");
  EXPECT_EQ(f.row(2), "");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.row(3 + i), kOpeningLines[i]) << f.dump();
  EXPECT_EQ(f.colour(3, 1), kFrameLightGrey);
  game.press('x');
  ASSERT_TRUE(game.wait_for_prompt()) << game.screen().dump();
  EXPECT_TRUE(game.boxes().empty());
}

}  // namespace
