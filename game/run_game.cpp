// The game's start-up, its opening text and the turn loop; the two key waits.
#include <csignal>

#include "files/chain.h"
#include "game.h"
#include "game_state.h"
#include "input/key_ring.h"
#include "input/key_wait.h"
#include "numbers/timing.h"
#include "scenes.h"
#include "screen/cursor_colour.h"
#include "screen/screen_mode.h"
#include "strings/string_ops.h"

namespace {

// A floating-point exception is the fatal error 11. Registered once per process.
void floating_point_setup() {
  // The static initialiser runs once per process, so a second call to run_game does not register
  // the handler again.
  static const bool installed = [] {
    std::signal(SIGFPE, [](int) { raise_error(11); });
    return true;
  }();
  (void)installed;
}

}  // namespace

// clang-format off

void wait_for_key(Routine& r, int32_t stmt) {
  // Each pass ends the statement once, whether or not a key came; an empty read loops back to wait
  // again.
  for (;;) {
    // Sleeps until a key, a checkpoint or shutdown wants the statement below to run.
    key_wait(true);
    const bool got_key = holds(string_length(read_key()) != 0);  r.end(stmt);
    if (got_key) return;
  }
}

void wait_for_fresh_key(Routine& r, int32_t drop_stmt, int32_t wait_stmt) {
  for (;;) {
    // Reads and discards keys until a read comes back empty, ending drop_stmt on each read, so
    // only a key typed after this point ends the wait.
    const bool drained = holds(string_length(read_key()) == 0);  r.end(drop_stmt);
    if (drained) break;
  }
  wait_for_key(r, wait_stmt);
}

void run_game() {
  floating_point_setup();
  Routine r;
  game = game_state_create();
  chained_start_check();

  game->location = 1;                                         r.end(1);
  game->has_beer = 1;                                         r.end(4);
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);               r.end(8);
  colour_set(7, 0, 0, kColourFgGiven | kColourBgGiven);      r.end(9);
  clear_screen(0, 0, 0);                                      r.end(10);
  game->time_minutes = 10;                                    r.end(13);
  game->time_seconds = 0;                                     r.end(14);
  // With 10 minutes and 0 seconds this gives 600 seconds.
  game->time_total = static_cast<float>(
      static_cast<long double>(game->time_minutes) * 60 + game->time_seconds);  r.end(15);
  for (int location = 1; location <= kLocations; ++location) {
    // Location n's text goes into slot n as statement 17 + n, so 18 to 31; slot 15 stays the empty
    // string.
    string_assign(game->exits[location], text(kExitTexts[location]));  r.end(17 + location);
  }

  print_line(empty_string);                                   r.end(33);
  print_line(empty_string);                                   r.end(34);
  int32_t stmt = 35;
  for (std::string_view line : kOpeningLines) {
    print_line(text(line));                                   r.end(stmt++);
  }
  wait_for_key(r, 40);
  // Set only after the opening key, so the countdown starts with the first turn and not while the
  // opening text waits.
  game->deadline = deadline_from_clock();                     r.end(41);

  // The loop never ends on its own; the game stops only inside a turn, at one of its endings.
  for (;;) {
    r.end(43);
    draw_turn_screen();
    describe_location();                                      r.end(71);
    handle_command();                                         r.end(72);
  }
}

// clang-format on
