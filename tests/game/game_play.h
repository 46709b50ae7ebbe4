// Steps of play shared by the game tests: starting, walking, and reading scenes off the screen.
#pragma once
#include <string>

#include "game/game_driver.h"
#include "texts.h"

// The row the location text starts on, below the turn screen's help hint.
constexpr int32_t kLocationTextRow = 21;

// Waits for the opening text, presses a key and waits for the first prompt.
bool start_playing(GameDriver& game);

// True when the frame shows the turn screen's text of a location.
bool shows_location(const FrameText& f, int location);

// The location the frame shows, 0 when none.
int location_shown(const FrameText& f);

// Walks forward along the path from the location shown to the given one.
bool walk_to(GameDriver& game, int location);

// The seconds a countdown row shows (" ###:##.###" from column 32); -1 when the row does not
// read as one.
double countdown_seconds(const std::string& row);

// Waits for a response screen: its lines from the top row and nothing below them.
bool shows_response(GameDriver& game, TextLines lines);
