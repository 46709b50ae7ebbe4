// The game's variables (GameState) and its constant data: exits, moves and the command table.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "texts.h"

struct StringDesc;

constexpr int kLocations = 14;
constexpr int kExitSlots = 15;  // indexed 1 to 15; locations use 1 to 14

struct GameState {
  float location;
  float has_beer;
  float has_pin;
  float time_minutes;
  float time_seconds;
  float time_total;  // seconds
  double deadline;   // seconds since midnight at which time runs out
  StringDesc* exits[kExitSlots + 1];
  StringDesc* command;
};

// Created zeroed by run_game before its first statement; lives for the whole run.
extern GameState* game;

// Allocates GameState: numbers zero, command and every exit slot empty permanent strings.
GameState* game_state_create();

// Exit text of each location, 1 to 14, shown as the compass.
extern const std::string_view kExitTexts[kLocations + 1];

// The exit slot for a location value: rounded to the nearest whole number (ties to even).
// Error 9 and the empty string outside 1 to 15.
StringDesc* exit_text_at(float location);

struct Move {
  int8_t from;
  int8_t to;
};

// One compass direction: its moves in the order tested.
struct Direction {
  std::span<const Move> moves;
};

extern const Direction kNorth;
extern const Direction kEast;
extern const Direction kSouth;
extern const Direction kWest;

// What a row of the command table does when it matches.
enum class Action : uint8_t {
  quit,
  help,
  inventory,
  move,
  response,  // a response screen: clear, its lines, a fresh key
  drink,
  take_pin,
};

// One row of the command table. Statement numbers of a row follow from first_stmt: the test,
// then (for response screens) the clear, one per line, and the two of the fresh-key wait.
struct CommandRow {
  int32_t first_stmt;
  int32_t last_stmt;
  std::array<std::string_view, 4> commands;  // unused entries are empty
  Action action;
  int8_t at_location;  // 0: anywhere
  bool needs_beer;     // has_beer = 1
  bool needs_no_pin;   // has_pin = 0
  const Direction* direction;
  TextLines lines;
};

// Tested in this order by handle_command.
extern const std::array<CommandRow, 15> kCommandTable;
