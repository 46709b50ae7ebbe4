// The location texts and the routine that prints the current one.
#include <array>

#include "game_state.h"
#include "scenes.h"

// clang-format off

namespace {

// Each location's text is a subroutine: its entry statement, one statement per line, then its
// return statement. Location 11 adds the two beer lines before returning.
struct LocationText {
  int32_t entry_stmt;
  TextLines lines;
};

const std::array<LocationText, kLocations + 1> kLocationTexts = {{
    {0, {}},
    {244, kLocationLines1},
    {250, kLocationLines2},
    {257, kLocationLines3},
    {263, kLocationLines4},
    {269, kLocationLines5},
    {275, kLocationLines6},
    {284, kLocationLines7},
    {290, kLocationLines8},
    {299, kLocationLines9},
    {304, kLocationLines10},
    {310, kLocationLines11},
    {317, kLocationLines12},
    {324, kLocationLines13},
    {329, kLocationLines14},
}};

constexpr int kOldManLocation = 11;

}  // namespace

void location_lines(Routine& r, int location) {
  const LocationText& t = kLocationTexts[location];
  int32_t stmt = t.entry_stmt + 1;
  for (std::string_view line : t.lines) {
    print_line(text(line));                                   r.end(stmt++);
  }
  if (location == kOldManLocation) {
    if (holds(game->has_beer == 0)) { print_line(text(kOldManBeerGone)); }     r.end(stmt++);
    if (holds(game->has_beer == 1)) { print_line(text(kOldManBeerOffered)); }  r.end(stmt++);
  }
}

void location_text(int location) {
  Routine r;
  const LocationText& t = kLocationTexts[location];
  r.end(t.entry_stmt);
  location_lines(r, location);
  const int32_t extra = location == kOldManLocation ? 2 : 0;
  r.end(t.entry_stmt + 1 + static_cast<int32_t>(t.lines.size()) + extra);
}

void describe_location() {
  Routine r;
  r.end(75);
  for (int n = 1; n <= kLocations; ++n) {
    if (holds(game->location == static_cast<float>(n))) location_text(n);
    r.end(75 + n);
  }
  r.end(90);
}

// clang-format on
