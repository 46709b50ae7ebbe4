// Every text the game prints: the story lines of each scene and the fixed lines of its screens.
#pragma once
#include <span>
#include <string_view>

using TextLines = std::span<const std::string_view>;

// Story lines, one entry per printed row.
extern const std::string_view kOpeningLines[4];
extern const std::string_view kLocationLines1[3];
extern const std::string_view kLocationLines2[4];
extern const std::string_view kLocationLines3[3];
extern const std::string_view kLocationLines4[3];
extern const std::string_view kLocationLines5[3];
extern const std::string_view kLocationLines6[6];
extern const std::string_view kLocationLines7[3];
extern const std::string_view kLocationLines8[6];
extern const std::string_view kLocationLines9[2];
extern const std::string_view kLocationLines10[3];
extern const std::string_view kLocationLines11[2];
extern const std::string_view kLocationLines12[4];
extern const std::string_view kLocationLines13[2];
extern const std::string_view kLocationLines14[4];
extern const std::string_view kOldManBeerGone;     // location 11 once the beer is drunk
extern const std::string_view kOldManBeerOffered;  // location 11 while the beer is held
extern const std::string_view kTalkClownSilent;    // location 5
extern const std::string_view kTalkClownPolite;    // location 8
extern const std::string_view kTalkSadClown[5];    // location 14
extern const std::string_view kTalkOldMan;
extern const std::string_view kDrinkBeer;
extern const std::string_view kDrunkWanderOff;
extern const std::string_view kExamineBeer;
extern const std::string_view kGiveBeer[2];
extern const std::string_view kTakePin;
extern const std::string_view kGoodEndingLines[4];
extern const std::string_view kTimeOutLines[2];

// The title block of the turn screen: 74-column lines, the names at their columns.
extern const std::string_view kTitleLine;   // the title at column 25
extern const std::string_view kSeriesLine;  // the series at column 30
extern const std::string_view kWrittenByLine;
extern const std::string_view kAuthorLine;  // the author behind 33 spaces
extern const std::string_view kNoticeLine;  // the notice behind 29 spaces
constexpr int kTitleBlockWidth = 74;

// The compass: its middle row is 36 + 1 + 3 + 1 + 39 = 80 characters, one full row.
extern const std::string_view kCompassLeftBar;
extern const std::string_view kCompassCentre;
extern const std::string_view kCompassRightBar;
constexpr int kCompassIndent = 38;
extern const std::string_view kHelpHint;

extern const std::string_view kHelpLines[12];  // the empty entries are empty rows
extern const std::string_view kInventoryTitle;
extern const std::string_view kPressAnyKey;

extern const std::string_view kPrompt;
extern const std::string_view kCountdownPicture;
