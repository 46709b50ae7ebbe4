// Playing the game through its prompt: the walk, every command row, and the screens they show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_driver.h"
#include "game/game_play.h"
#include "texts.h"

namespace {

using Walk = std::vector<std::pair<std::string, int>>;

// The path in walking order, and back.
const Walk kWalkThere = {{"N", 2}, {"E", 3},  {"N", 4},  {"N", 5},  {"N", 6},  {"N", 7}, {"W", 8},
                         {"W", 9}, {"S", 10}, {"W", 11}, {"N", 12}, {"N", 13}, {"N", 14}};
// Each step undoes the matching step of kWalkThere with the opposite key. For example, 9 S to 10
// and 10 W to 11 going out become 11 E to 10 and 10 N to 9 coming back. Every exit on the path is
// therefore also tried in reverse.
const Walk kWalkBack = {{"S", 13}, {"S", 12}, {"S", 11}, {"E", 10}, {"N", 9}, {"E", 8}, {"E", 7},
                        {"S", 6},  {"S", 5},  {"S", 4},  {"S", 3},  {"W", 2}, {"S", 1}};

// Walks all thirteen steps out and all thirteen back in one run. At the end, checks that no
// message box came up anywhere along the way.
TEST(GamePlay, WalksTheWholePathAndBackShowingEachLocation) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  EXPECT_TRUE(shows_location(game.screen(), 1)) << game.screen().dump();
  // Both lists run back to back with no restart between them. kWalkBack's first step expects the
  // player at 14, which is where kWalkThere leaves them.
  for (const Walk* walk : {&kWalkThere, &kWalkBack}) {
    for (const auto& [keys, to] : *walk) {
      // A failed command stops the test, since every later step depends on where this one left the
      // player.
      ASSERT_TRUE(game.command(keys)) << keys << "\n" << game.screen().dump();
      EXPECT_TRUE(shows_location(game.screen(), to)) << keys << " to " << to << "\n"
                                                     << game.screen().dump();
    }
  }
  EXPECT_TRUE(game.boxes().empty());
}

TEST(GamePlay, EverySpellingOfADirectionMovesAndADeadEndDoesNothing) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  // Location 1 has no south, west or east exit, so the first three keys leave the player at 1. The
  // padded, mixed-case NORTH is tried at 2, which has no north exit, so it stays at 2. The other
  // steps cover the letter, the word and the GO form, in any case and with outer blanks.
  const Walk steps = {{"S", 1},         {"W", 1},       {"E", 1},         {"GO NORTH", 2},
                      {"GO SOUTH", 1},  {"NORTH", 2},   {"GO EAST", 3},   {"GO WEST", 2},
                      {"EAST", 3},      {"WEST", 2},    {"SOUTH", 1},     {"n", 2},
                      {"  nOrTh  ", 2}, {"go east", 3}, {" Go WeSt ", 2}, {"s", 1}};
  for (const auto& [keys, to] : steps) {
    ASSERT_TRUE(game.command(keys)) << keys << "\n" << game.screen().dump();
    EXPECT_TRUE(shows_location(game.screen(), to)) << "'" << keys << "' to " << to << "\n"
                                                   << game.screen().dump();
  }
}

TEST(GamePlay, CommandsOutsideTheTableMatchNothing) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  // One snapshot taken before the loop serves every command. A change left behind by an earlier
  // command would still show against it.
  const FrameText before = game.screen();
  for (const char* keys : {"GO  NORTH", "TALKCLOWN", "USE", "UNLOCK", "UNLOCK DOOR", "TAKE",
                           "DRINK", "EXAMINE", "USE BEER", "TALK TO CLOWN", "TALK TO OLD MAN",
                           "GIVE BEER", "TAKE PIN", "GET PIN", "NORTHWEST", "GO"}) {
    ASSERT_TRUE(game.command(keys)) << keys << "\n" << game.screen().dump();
    const FrameText after = game.screen();
    // Rows from 3 down are compared, which leaves out the countdown on row 2. The prompt row sits
    // inside this range and must read as before once the command is done.
    for (int row = 3; row <= 28; ++row) EXPECT_EQ(after.row(row), before.row(row)) << keys;
  }
  EXPECT_TRUE(game.boxes().empty());
}

TEST(GamePlay, HelpScreenListsTheCommandsAndTakesTwoKeys) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  for (const char* keys : {"help", "H"}) {
    ASSERT_TRUE(game.submit(keys));
    // The help screen fills rows 1 to 12 with the help lines and puts its key prompt on row 13.
    ASSERT_TRUE(game.wait_for([](const FrameText& f) {
      for (int i = 0; i < 12; ++i) {
        if (f.row(1 + i) != kHelpLines[i]) return false;
      }
      return f.row(13) == "PRESS ANY KEY...";
    })) << keys
        << "\n"
        << game.screen().dump();
    // The first key only ends the sleep; the wait after it drops that key.
    ASSERT_TRUE(game.wait_until_sleeping());
    game.press(' ');
    EXPECT_FALSE(game.wait_for_prompt_within(std::chrono::milliseconds(300)))
        << "one key left the help screen";
    // The screen that ignored the first key is still the help screen, not a redrawn turn.
    EXPECT_EQ(game.screen().row(1), kHelpLines[0]);
    // Leaving the screen takes a second, fresh key. Only then does the prompt come back, and help
    // must not have moved the player.
    ASSERT_TRUE(game.leave_screen());
    ASSERT_TRUE(game.wait_for_prompt()) << keys;
    EXPECT_TRUE(shows_location(game.screen(), 1));
  }
}

TEST(GamePlay, InventoryScreenListsNothing) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  for (const char* keys : {"INVENTORY", "INV", "ITEMS", "I"}) {
    ASSERT_TRUE(game.submit(keys));
    ASSERT_TRUE(game.wait_for_row(1, "INVENTORY...")) << keys;
    ASSERT_TRUE(game.wait_for_row(4, "PRESS ANY KEY...")) << keys;
    const FrameText f = game.screen();
    // Rows 2 and 3, between the heading and the key prompt, are empty because nothing is carried.
    // Row 5 shows that nothing follows the prompt either.
    for (int row : {2, 3, 5}) EXPECT_EQ(f.row(row), "") << keys << "\n" << f.dump();
    ASSERT_TRUE(game.leave_screen()) << keys;
    ASSERT_TRUE(game.wait_for_prompt()) << keys << "\n" << game.screen().dump();
  }
}

TEST(GamePlay, TalkingShowsOneResponseScreenPerPersonAndWaitsForOneKey) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  // The clown at 5 says one line. The clown at 8, the old man at 11 and the sad clown at 14 each
  // show their own response, so one run checks every person on the path.
  ASSERT_TRUE(walk_to(game, 5));
  ASSERT_TRUE(game.submit("talk to clown"));
  ASSERT_TRUE(shows_response(game, {&kTalkClownSilent, 1}));
  // The keys of the command itself are stale: the screen stays until a fresh one.
  EXPECT_FALSE(game.wait_for([](const FrameText& f) { return f.row(1) != kTalkClownSilent; },
                             std::chrono::milliseconds(300)));
  ASSERT_TRUE(game.leave_screen());
  ASSERT_TRUE(game.wait_for_prompt());
  EXPECT_TRUE(shows_location(game.screen(), 5));

  ASSERT_TRUE(walk_to(game, 8));
  ASSERT_TRUE(game.submit("TALK TO CLOWN"));
  ASSERT_TRUE(shows_response(game, {&kTalkClownPolite, 1}));
  ASSERT_TRUE(game.leave_screen());

  ASSERT_TRUE(walk_to(game, 11));
  // Location 11's two lines fill rows 21 and 22. Row 23 is left for the old man's line about the
  // beer, which here still offers it.
  EXPECT_EQ(game.screen().row(23), kOldManBeerOffered);
  ASSERT_TRUE(game.submit("TALK TO OLD MAN"));
  ASSERT_TRUE(shows_response(game, {&kTalkOldMan, 1}));
  ASSERT_TRUE(game.leave_screen());
  ASSERT_TRUE(game.wait_for_prompt());
  ASSERT_TRUE(game.submit("GIVE BEER"));
  // kGiveBeer already holds two lines, so it is passed as it stands. The single-line texts are
  // wrapped as a one-line list.
  ASSERT_TRUE(shows_response(game, kGiveBeer));
  ASSERT_TRUE(game.leave_screen());
  ASSERT_TRUE(game.wait_for_prompt());
  ASSERT_TRUE(game.submit("EXAMINE BEER"));
  ASSERT_TRUE(shows_response(game, {&kExamineBeer, 1}));
  ASSERT_TRUE(game.leave_screen());

  // The sad clown talks, but the pin stays his until it is taken.
  ASSERT_TRUE(walk_to(game, 14));
  ASSERT_TRUE(game.submit("TALK TO CLOWN"));
  ASSERT_TRUE(shows_response(game, kTalkSadClown));
  ASSERT_TRUE(game.leave_screen());
  ASSERT_TRUE(game.wait_for_prompt());
  EXPECT_TRUE(shows_location(game.screen(), 14));
  ASSERT_TRUE(game.command("S"));
  EXPECT_TRUE(shows_location(game.screen(), 13));
  EXPECT_TRUE(game.boxes().empty());
}

TEST(GamePlay, DrinkingTheBeerChangesWhatTheOldManSees) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  ASSERT_TRUE(game.submit("DRINK BEER"));
  // Drinking works at the entrance, before any walking.
  ASSERT_TRUE(shows_response(game, {&kDrinkBeer, 1}));
  ASSERT_TRUE(game.leave_screen());
  ASSERT_TRUE(game.wait_for_prompt());
  EXPECT_TRUE(shows_location(game.screen(), 1)) << "drinking does not move the player";

  const FrameText before = game.screen();
  // Once the beer is drunk, drinking or examining it again matches nothing, and the screen stays
  // as it was.
  for (const char* keys : {"DRINK BEER", "EXAMINE BEER"}) {
    ASSERT_TRUE(game.command(keys));
    for (int row = 3; row <= 28; ++row) EXPECT_EQ(game.screen().row(row), before.row(row)) << keys;
  }
  ASSERT_TRUE(walk_to(game, 11));
  // At 11 the beer line now tells that it is gone instead of offering it.
  EXPECT_EQ(game.screen().row(23), kOldManBeerGone) << game.screen().dump();
  const FrameText at_old_man = game.screen();
  ASSERT_TRUE(game.command("GIVE BEER"));
  // Giving the beer that no longer exists leaves the old man's screen unchanged.
  for (int row = 3; row <= 28; ++row) EXPECT_EQ(game.screen().row(row), at_old_man.row(row));
  EXPECT_TRUE(game.boxes().empty());
}

}  // namespace
