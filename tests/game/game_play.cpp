// Steps of play shared by the game tests.
#include "game/game_play.h"

#include <array>

namespace {

// Index 0 is empty so that location numbers 1 to 14 index the array directly. kNextStep uses the
// same numbering and has no step from 14.
const std::array<TextLines, 15> kLocationLines = {
    TextLines{},      kLocationLines1,  kLocationLines2,  kLocationLines3,  kLocationLines4,
    kLocationLines5,  kLocationLines6,  kLocationLines7,  kLocationLines8,  kLocationLines9,
    kLocationLines10, kLocationLines11, kLocationLines12, kLocationLines13, kLocationLines14};

// The way from each location to the next one along the path.
const std::array<const char*, 15> kNextStep = {"",  "N", "E", "N", "N", "N", "N", "W",
                                               "W", "S", "W", "N", "N", "N", ""};

}  // namespace

// Waits for the opening text on row 3, presses a key, then waits for the first fresh prompt.
bool start_playing(GameDriver& game) {
  if (!game.wait_for_row(3, std::string(kOpeningLines[0]))) return false;
  game.press(' ');
  return game.wait_for_prompt();
}

// Only the location's own rows, from kLocationTextRow down, are compared; the other rows are not
// checked.
bool shows_location(const FrameText& f, int location) {
  const TextLines lines = kLocationLines[location];
  for (size_t i = 0; i < lines.size(); ++i) {
    if (f.row(kLocationTextRow + int32_t(i)) != lines[i]) return false;
  }
  return true;
}

// Returns the first location, counting up from 1, whose lines all match, or 0 when none does.
int location_shown(const FrameText& f) {
  for (int location = 1; location <= 14; ++location) {
    if (shows_location(f, location)) return location;
  }
  return 0;
}

// Walks forward only: each step must land on here + 1. A target behind the current location
// therefore walks on to 14 and fails, as does a screen that shows no location. From 1, walking to
// 3 sends N and then E.
bool walk_to(GameDriver& game, int location) {
  if (!game.wait_for_prompt()) return false;
  for (int here = location_shown(game.screen()); here != location;) {
    if (here == 0 || here == 14) return false;
    if (!game.command(kNextStep[here])) return false;
    const int next = location_shown(game.screen());
    if (next != here + 1) return false;
    here = next;
  }
  return true;
}

// Besides the lines matching rows 1 onward, every row below them must be blank.
bool shows_response(GameDriver& game, TextLines lines) {
  const bool shown = game.wait_for([&](const FrameText& f) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (f.row(int32_t(i) + 1) != lines[i]) return false;
    }
    return true;
  });
  if (!shown) return false;
  const FrameText f = game.screen();
  for (int32_t row = int32_t(lines.size()) + 1; row <= f.rows; ++row) {
    if (!f.row(row).empty()) return false;
  }
  return true;
}

double countdown_seconds(const std::string& row) {
  // 31 blanks, the minutes right-aligned in three columns, a colon, then ##.###.
  if (row.size() != 31 + 11 || row.find_first_not_of(' ') < 31 || row[35] != ':') return -1;
  const std::string minutes = row.substr(32, 3);
  const std::string seconds = row.substr(36);
  const auto digits = [](const std::string& s, size_t from) {
    return s.find_first_not_of("0123456789", from) == std::string::npos;
  };
  const size_t m = minutes.find_first_not_of(' ');
  const size_t sec = seconds.find_first_not_of(' ');
  if (m == std::string::npos || !digits(minutes, m) || sec == std::string::npos) return -1;
  // The seconds may start with a blank before a single digit, but the point must sit at offset 2
  // of the seconds and only digits may follow it.
  if (seconds[2] != '.' || !digits(seconds.substr(sec, 2 - sec), 0) || !digits(seconds, 3)) {
    return -1;
  }
  return std::stod(minutes) * 60 + std::stod(seconds);
}
