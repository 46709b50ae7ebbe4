// The timed prompt as a line editor: what can be typed, Backspace, and keys typed too early.
#include <gtest/gtest.h>

#include "game/game_driver.h"
#include "game/game_play.h"
#include "texts.h"

namespace {

bool echo_reads(GameDriver& game, const std::string& shown) {
  return game.wait_for([&](const FrameText& f) {
    const int32_t r = GameDriver::prompt_row(f);
    return r != 0 && f.row(r) == shown;
  });
}

TEST(GamePrompt, LettersAreUpperCasedAsTypedAndOtherKeysAreIgnored) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  game.type("he1?.,lp");
  ASSERT_TRUE(echo_reads(game, "> HELP")) << game.screen().dump();
  game.enter();
  ASSERT_TRUE(game.wait_for_row(1, std::string(kHelpLines[0])));
}

TEST(GamePrompt, BackspaceOnEmptyKeepsItEmptyAndAfterASpaceRemovesIt) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  game.backspace();
  game.backspace();
  game.type("nort");
  ASSERT_TRUE(echo_reads(game, "> NORT"));
  game.type(" ");
  game.backspace();
  game.type("h");
  ASSERT_TRUE(echo_reads(game, "> NORTH")) << game.screen().dump();
  game.enter();
  ASSERT_TRUE(game.wait_for_prompt());
  EXPECT_TRUE(shows_location(game.screen(), 2)) << game.screen().dump();
}

TEST(GamePrompt, KeysTypedWhileAResponseScreenWaitsNeverReachThePrompt) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  ASSERT_TRUE(game.submit("INV"));
  ASSERT_TRUE(game.wait_for_row(1, "INVENTORY..."));
  ASSERT_TRUE(game.wait_until_keys_taken());
  game.type("xyzzy");
  // Keys that land while the screen still drops the command's own keys go with them.
  if (!game.wait_for_prompt_within(std::chrono::milliseconds(1000))) {
    ASSERT_TRUE(game.leave_screen());
  }
  ASSERT_TRUE(game.wait_for_prompt()) << game.screen().dump();
  ASSERT_TRUE(game.command("n"));
  EXPECT_TRUE(shows_location(game.screen(), 2)) << game.screen().dump();
}

TEST(GamePrompt, ACommandTooLongForItsRowIsPrintedOnTheRowsBelow) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  const int32_t row = GameDriver::prompt_row(game.screen());
  game.type(std::string(78, 'a'));
  ASSERT_TRUE(echo_reads(game, "> " + std::string(78, 'A')));
  // One letter more no longer fits behind the prompt: the print starts a new row first.
  game.type(std::string(7, 'a'));
  ASSERT_TRUE(game.wait_for([&](const FrameText& f) {
    return f.row(row) == ">" && f.row(row + 1) == std::string(80, 'A') &&
           f.row(row + 2) == std::string(5, 'A');
  })) << game.screen().dump();
  game.enter();
  // Nothing matched: the next turn has the same screen with the rows below the prompt empty.
  ASSERT_TRUE(game.wait_for([&](const FrameText& f) {
    return f.row(row) == ">" && f.row(row + 1).empty() && f.row(row + 2).empty();
  })) << game.screen().dump();
  EXPECT_TRUE(shows_location(game.screen(), 1));
}

}  // namespace
