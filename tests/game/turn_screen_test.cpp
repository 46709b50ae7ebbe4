// The opening text and the turn screen as the window shows them.
#include <gtest/gtest.h>

#include "game/game_driver.h"
#include "game/game_play.h"
#include "numbers/timing.h"
#include "texts.h"

namespace {

// kBar is 36 characters long. With the two blanks after it, the '+' lands at index 38 of row 16,
// and kRightBar brings the row to 80.
const std::string kBar = "*---------------------------------* ";
const std::string kRightBar = " *------------------------------------*";

// Frame rows read without trailing blanks, so padded texts are cut the same way before comparing.
// An all-blank string ends up empty, because npos plus one wraps to 0.
std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST(GameOpening, ShowsFourLinesThenTheTurnScreenAfterAKey) {
  GameDriver game;
  // Frames built while the page is drawn may show it half done: wait for all of it.
  ASSERT_TRUE(game.wait_for([](const FrameText& f) {
    for (int i = 0; i < 4; ++i) {
      if (f.row(3 + i) != kOpeningLines[i]) return false;
    }
    return true;
  })) << game.screen().dump();
  const FrameText f = game.screen();
  // The blank rows around the text show the page starts on row 3 and holds exactly four lines.
  EXPECT_EQ(f.row(1), "");
  EXPECT_EQ(f.row(2), "");
  EXPECT_EQ(f.row(7), "");
  EXPECT_EQ(f.colour(3, 1), kFrameLightGrey);
  game.press('x');
  ASSERT_TRUE(game.wait_for_prompt()) << game.screen().dump();
  EXPECT_TRUE(game.boxes().empty());
}

TEST(GameOpening, AKeyTypedBeforeTheTextEndsTheWaitAndStartsTheFullTenMinutes) {
  GameDriver game;
  const int64_t pressed_ms = clock_ms();
  game.press('x');
  ASSERT_TRUE(game.wait_for_prompt()) << game.screen().dump();
  // A frame may catch the countdown mid-draw; the first whole one is read.
  double left = -1;
  ASSERT_TRUE(game.wait_for([&](const FrameText& f) {
    left = countdown_seconds(f.row(2));
    return left >= 0;
  })) << game.screen().row(2);
  // The countdown starts at 600 s when the opening wait ends, and that is no earlier than the
  // press. For example, 0.4 s after the press it must read between 599.599 and 600. The 0.001
  // allows for millisecond rounding.
  const double waited = double(clock_ms() - pressed_ms) / 1000;
  EXPECT_LE(left, 600) << game.screen().row(2);
  EXPECT_GE(left, 600 - waited - 0.001) << game.screen().row(2);
}

TEST(GameTurnScreen, TitleBlockCompassAndHintStandWhereTheyBelong) {
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  // A frame may catch the countdown mid-draw; the first whole one is read.
  FrameText f;
  ASSERT_TRUE(game.wait_for([&](const FrameText& frame) {
    f = frame;
    return countdown_seconds(frame.row(2)) >= 0;
  })) << game.screen().row(2);
  // Entry i is screen row i + 1. Title lines are cut to match the frame's rows, while the author
  // and notice lines are compared as they are.
  const std::vector<std::string> rows = {
      "",
      "",  // the countdown, checked below
      "",
      "",
      "",
      rtrim(std::string(kTitleLine)),
      rtrim(std::string(kSeriesLine)),
      "",
      rtrim(std::string(kWrittenByLine)),
      "",
      std::string(kAuthorLine),
      "",
      std::string(kNoticeLine),
      "",
      std::string(38, ' ') + "N",
      kBar + "  +  " + kRightBar,
      "",
      "",
      std::string(kHelpHint),
      "",
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i == 1) continue;
    EXPECT_EQ(f.row(int32_t(i) + 1), rows[i]) << "row " << i + 1 << "\n" << f.dump();
  }
  // f.text is 0-based, so text[5] is row 6 and text[15] is the compass bar on row 16.
  EXPECT_EQ(f.text[5].find("Gullmarsh"), 24u);
  EXPECT_EQ(f.text[6].find("Pellavine II"), 29u);
  EXPECT_EQ(f.text[15].size(), 80u);
  EXPECT_EQ(f.text[15][38], '+');
  EXPECT_GT(countdown_seconds(f.row(2)), 0) << f.row(2);
  EXPECT_TRUE(shows_location(f, 1));
  // Location 1's three lines take rows 21 to 23, so the prompt follows on row 24.
  EXPECT_EQ(GameDriver::prompt_row(f), kLocationTextRow + 3);
  // Columns here are 1-based. For example, (6, 25) is the first letter of the name at index 24,
  // and (15, 39) is the N at index 38.
  const std::pair<int, int> inked[] = {{6, 25},  {7, 30}, {11, 34}, {15, 39},
                                       {16, 39}, {19, 1}, {21, 1}};
  for (auto [row, col] : inked) EXPECT_EQ(f.colour(row, col), kFrameLightGrey) << row << "," << col;
  EXPECT_EQ(f.colour(2, 36), kFrameLightGrey);
}

TEST(GameTurnScreen, CompassShowsTheExitsOfEachPlace) {
  struct Compass {
    int location;
    bool north, west, east, south;
  };
  // Locations appear in walking order, so each walk_to only moves forward along the path.
  const Compass table[] = {
      {2, false, false, true, true},  {3, true, true, false, false}, {7, false, true, false, true},
      {8, false, true, true, false},  {9, false, false, true, true}, {11, true, false, true, false},
      {14, true, false, false, true},
  };
  GameDriver game;
  ASSERT_TRUE(start_playing(game));
  for (const Compass& c : table) {
    ASSERT_TRUE(walk_to(game, c.location)) << c.location;
    const FrameText f = game.screen();
    EXPECT_EQ(f.row(15), c.north ? std::string(38, ' ') + "N" : "") << c.location;
    // W sits at index 36 and E at index 40, each with a blank between it and the centre '+'. For
    // example, location 2 has east and south exits only, so row 15 is empty and row 16 shows a
    // blank where W would be.
    EXPECT_EQ(f.row(16), kBar + (c.west ? "W" : " ") + " + " + (c.east ? "E" : " ") + kRightBar)
        << c.location;
    EXPECT_EQ(f.row(17), c.south ? std::string(38, ' ') + "S" : "") << c.location;
  }
}

}  // namespace
