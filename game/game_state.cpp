// GameState, the exit texts, the movement table and the command table.
#include "game_state.h"

#include <cmath>
#include <cstring>

#include "errors/errors.h"
#include "strings/string_store.h"

GameState* game = nullptr;

GameState* game_state_create() {
  // The arena hands out unaligned space; the record holds a double and pointers.
  constexpr uintptr_t kAlign = alignof(GameState);
  auto raw = reinterpret_cast<uintptr_t>(arena_alloc(sizeof(GameState) + kAlign));
  auto* state = reinterpret_cast<GameState*>((raw + kAlign - 1) & ~(kAlign - 1));
  std::memset(static_cast<void*>(state), 0, sizeof(GameState));
  for (int i = 1; i <= kExitSlots; ++i) state->exits[i] = string_new(0, false);
  state->command = string_new(0, false);
  return state;
}

// The compass shows these; whether a direction moves the player is the movement table's call.
// Location 2 names east, the way its moves go, so that the compass never points at a wall.
const std::string_view kExitTexts[kLocations + 1] = {
    "",
    "NORTH",           // 1
    "EAST OR SOUTH",   // 2
    "NORTH OR WEST",   // 3
    "NORTH OR SOUTH",  // 4
    "NORTH OR SOUTH",  // 5
    "NORTH OR SOUTH",  // 6
    "WEST OR SOUTH",   // 7
    "EAST OR WEST",    // 8
    "EAST OR SOUTH",   // 9
    "NORTH OR WEST",   // 10
    "NORTH OR EAST",   // 11
    "NORTH OR SOUTH",  // 12
    "NORTH OR SOUTH",  // 13
    "NORTH OR SOUTH",  // 14
};

StringDesc* exit_text_at(float location) {
  const long double index = std::nearbyint(static_cast<long double>(location));
  if (!(index >= 1 && index <= kExitSlots)) {
    raise_error(9);
    return empty_string;
  }
  return game->exits[static_cast<int>(index)];
}

namespace {

// Moves in the order tested; the path walks 1 N 2 E 3 N 4 N 5 N 6 N 7 W 8 W 9 S 10 W 11 N 12 N
// 13 N 14, and every step has its way back.
constexpr Move kNorthMoves[] = {{1, 2},  {3, 4},   {4, 5},   {5, 6},  {6, 7},
                                {10, 9}, {11, 12}, {12, 13}, {13, 14}};
constexpr Move kEastMoves[] = {{2, 3}, {9, 8}, {8, 7}, {11, 10}};
constexpr Move kSouthMoves[] = {{14, 13}, {13, 12}, {12, 11}, {9, 10}, {7, 6},
                                {6, 5},   {5, 4},   {4, 3},   {2, 1}};
constexpr Move kWestMoves[] = {{3, 2}, {7, 8}, {8, 9}, {10, 11}};

}  // namespace

const Direction kNorth = {kNorthMoves};
const Direction kEast = {kEastMoves};
const Direction kSouth = {kSouthMoves};
const Direction kWest = {kWestMoves};

// clang-format off
const std::array<CommandRow, 15> kCommandTable = {{
//  stmts      commands                                       action             loc  beer   no pin direction  lines
    {96,  97,  {"END", "QUIT", "EXIT", "Q"},                  Action::quit,      0,  false, false, nullptr,  {}},
    {99,  115, {"HELP", "H"},                                 Action::help,      0,  false, false, nullptr,  {}},
    {117, 126, {"INVENTORY", "INV", "ITEMS", "I"},            Action::inventory, 0,  false, false, nullptr,  {}},
    {128, 134, {"GO NORTH", "NORTH", "N"},                    Action::move,      0,  false, false, &kNorth,  {}},
    {135, 140, {"GO EAST", "EAST", "E"},                      Action::move,      0,  false, false, &kEast,   {}},
    {141, 152, {"GO SOUTH", "SOUTH", "S"},                    Action::move,      0,  false, false, &kSouth,  {}},
    {153, 158, {"GO WEST", "WEST", "W"},                      Action::move,      0,  false, false, &kWest,   {}},
    {159, 163, {"TALK TO CLOWN"},                             Action::response,  5,  false, false, nullptr,  {&kTalkClownSilent, 1}},
    {165, 169, {"TALK TO CLOWN"},                             Action::response,  8,  false, false, nullptr,  {&kTalkClownPolite, 1}},
    {171, 179, {"TALK TO CLOWN"},                             Action::response,  14, false, false, nullptr,  kTalkSadClown},
    {193, 197, {"TALK TO OLD MAN"},                           Action::response,  11, false, false, nullptr,  {&kTalkOldMan, 1}},
    {207, 213, {"DRINK BEER"},                                Action::drink,     0,  true,  false, nullptr,  {}},
    {215, 219, {"EXAMINE BEER"},                              Action::response,  0,  true,  false, nullptr,  {&kExamineBeer, 1}},
    {228, 233, {"GIVE BEER"},                                 Action::response,  11, true,  false, nullptr,  kGiveBeer},
    {235, 237, {"TAKE PIN", "GET PIN"},                       Action::take_pin,  14, false, true,  nullptr,  {}},
}};
// clang-format on
