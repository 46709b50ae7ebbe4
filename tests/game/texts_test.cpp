// The lengths of every story line and the shape of the fixed screen lines.
#include <gtest/gtest.h>

#include <vector>

#include "texts.h"

namespace {

// One row of the length table: a name for failure messages, the lines, and the expected character
// count of each line in order.
struct Lines {
  const char* name;
  TextLines lines;
  std::vector<size_t> lengths;
};

TEST(GameTexts, EveryStoryLineHasItsLength) {
  // Texts held as one string are wrapped as a list of a single line, so every entry goes through
  // the same loop.
  const Lines table[] = {
      {"opening", kOpeningLines, {68, 69, 70, 17}},
      {"location 1", kLocationLines1, {66, 69, 72}},
      {"location 2", kLocationLines2, {71, 69, 71, 49}},
      {"location 3", kLocationLines3, {69, 70, 41}},
      {"location 4", kLocationLines4, {68, 67, 22}},
      {"location 5", kLocationLines5, {71, 72, 44}},
      {"location 6", kLocationLines6, {65, 63, 63, 65, 61, 23}},
      {"location 7", kLocationLines7, {70, 68, 33}},
      {"location 8", kLocationLines8, {70, 69, 70, 70, 72, 61}},
      {"location 9", kLocationLines9, {71, 67}},
      {"location 10", kLocationLines10, {68, 67, 13}},
      {"location 11", kLocationLines11, {70, 72}},
      {"beer gone", {&kOldManBeerGone, 1}, {64}},
      {"beer offered", {&kOldManBeerOffered, 1}, {63}},
      {"location 12", kLocationLines12, {71, 73, 76, 12}},
      {"location 13", kLocationLines13, {77, 64}},
      {"location 14", kLocationLines14, {72, 77, 75, 10}},
      {"talk at 5", {&kTalkClownSilent, 1}, {26}},
      {"talk at 8", {&kTalkClownPolite, 1}, {57}},
      {"talk at 14", kTalkSadClown, {71, 77, 73, 75, 36}},
      {"talk to old man", {&kTalkOldMan, 1}, {47}},
      {"drink", {&kDrinkBeer, 1}, {67}},
      {"wander off", {&kDrunkWanderOff, 1}, {44}},
      {"examine", {&kExamineBeer, 1}, {63}},
      {"give", kGiveBeer, {63, 47}},
      {"take pin", {&kTakePin, 1}, {40}},
      {"good ending", kGoodEndingLines, {72, 70, 72, 43}},
      {"time-out", kTimeOutLines, {70, 69}},
  };
  for (const Lines& t : table) {
    // The counts are asserted equal before the loop, so the index never runs past the end of
    // lengths.
    ASSERT_EQ(t.lines.size(), t.lengths.size()) << t.name;
    for (size_t i = 0; i < t.lines.size(); ++i) {
      EXPECT_EQ(t.lines[i].size(), t.lengths[i])
          << t.name << " line " << i + 1 << ": " << t.lines[i];
    }
  }
}

TEST(GameTexts, TitleBlockLinesPlaceTheirNames) {
  EXPECT_EQ(kTitleLine.size(), 74u);
  // These positions are 0-based string indexes. The turn screen test checks the same 24 and 29 on
  // screen rows 6 and 7.
  EXPECT_EQ(kTitleLine.find("Gullmarsh"), 24u);
  EXPECT_EQ(kSeriesLine.size(), 74u);
  EXPECT_EQ(kSeriesLine.find("Pellavine II"), 29u);
  EXPECT_EQ(kWrittenByLine.size(), 74u);
  EXPECT_EQ(kAuthorLine, std::string(33, ' ') + "Orlandek");
  // The notice starts after 29 blanks and may run up to the 80-column width, but no further.
  EXPECT_EQ(kNoticeLine.find_first_not_of(' '), 29u);
  EXPECT_LE(kNoticeLine.size(), 80u);
  // The two bars, a blank each side and the centre must add up to exactly 80 columns, the full
  // screen row.
  EXPECT_EQ(kCompassLeftBar.size() + 1 + kCompassCentre.size() + 1 + kCompassRightBar.size(), 80u);
}

}  // namespace
