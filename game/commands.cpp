// The command handler: the prompt, then every row of the command table in order, with the help,
// inventory, response and drinking screens, and the good ending.
#include "game_state.h"
#include "numbers/timing.h"
#include "process/program_end.h"
#include "scenes.h"
#include "screen/cursor_colour.h"
#include "strings/string_ops.h"

namespace {

// Tests every non-empty name of the row against the typed command; empty entries are unused slots,
// and skipping them keeps an empty command from matching.
bool command_is_any_of(const CommandRow& row) {
  bool matched = false;
  for (std::string_view name : row.commands) {
    if (!name.empty() && string_equal(game->command, text(name)) != 0) matched = true;
  }
  return matched;
}

// The row's command and its further conditions.
bool row_applies(const CommandRow& row) {
  if (!command_is_any_of(row)) return false;
  // 0 means anywhere; otherwise the float location must equal it exactly, which is how TALK TO
  // CLOWN picks its row by location 5, 8 or 14.
  if (row.at_location != 0 && game->location != static_cast<float>(row.at_location)) return false;
  if (row.needs_beer && game->has_beer != 1) return false;
  if (row.needs_no_pin && game->has_pin != 0) return false;
  return true;
}

// clang-format off

void help_screen(Routine& r) {
  clear_screen(0, 0, 0);                                      r.end(100);
  int32_t stmt = 101;
  for (std::string_view line : kHelpLines) {
    // The twelve help lines end 101 to 112, so the prompt below takes 113.
    print_line(text(line));                                   r.end(stmt++);
  }
  print_line(text(kPressAnyKey));                             r.end(113);
  sleep_for(0, false);                                        r.end(113);
  wait_for_fresh_key(r, 114, 115);
}

void inventory_screen(Routine& r) {
  clear_screen(0, 0, 0);                                      r.end(118);
  print_line(text(kInventoryTitle));                          r.end(119);
  print_empty_line();                                         r.end(120);
  print_empty_line();                                         r.end(123);
  print_line(text(kPressAnyKey));                             r.end(124);
  wait_for_fresh_key(r, 125, 126);
}

// Clear, the row's lines from the top row, then a fresh key.
void response_screen(Routine& r, const CommandRow& row) {
  // Example: row 159 ends its clear at 160, its one line at 161 and the key waits at 162 and 163,
  // its last_stmt.
  int32_t stmt = row.first_stmt + 1;
  clear_screen(0, 0, 0);                                      r.end(stmt++);
  for (std::string_view line : row.lines) {
    print_line(text(line));                                   r.end(stmt++);
  }
  wait_for_fresh_key(r, stmt, stmt + 1);
}

// Moves along the direction's table; false when the location is no source of it.
bool move(Routine& r, const CommandRow& row) {
  // The first move whose from equals the location wins and returns at once, so north from 3 goes
  // to 4, not on to 5 through the later {4, 5}.
  for (const Move& m : row.direction->moves) {
    if (holds(game->location == static_cast<float>(m.from))) {
      game->location = m.to;                                  r.end(row.first_stmt + 1);
      return true;
    }
  }
  return false;
}

// Drinking ends with the entrance's lines and returns from the handler there.
void drink_beer(Routine& r) {
  // has_beer drops first, so the beer rows stop applying and location 11 shows its beer-gone line.
  game->has_beer = 0;                                         r.end(207);
  clear_screen(0, 0, 0);                                      r.end(208);
  print_line(text(kDrinkBeer));                               r.end(209);
  wait_for_fresh_key(r, 210, 211);
  print_line(text(kDrunkWanderOff));                          r.end(212);
  // Prints location 1's lines as 245 to 247 and ends 248, that text's return, without changing
  // game->location.
  location_lines(r, 1);                                       r.end(248);
}

}  // namespace

void handle_command() {
  Routine r;
  r.end(92);
  print_stay(text(kPrompt));                                  r.end(93);
  string_assign(game->command, read_timed_command());         r.end(94);
  // '  go north ' becomes 'GO NORTH' and matches the north row.
  string_assign(game->command,
                string_ltrim(string_rtrim(string_upper(game->command))));  r.end(95);

  for (const CommandRow& row : kCommandTable) {
    // Every row tested ends its first statement, whether it applies or not.
    const bool applies = holds(row_applies(row));             r.end(row.first_stmt);
    if (!applies) continue;
    switch (row.action) {
      case Action::quit:
        end_program();
      case Action::help:
        help_screen(r);
        break;
      case Action::inventory:
        inventory_screen(r);
        break;
      case Action::move:
        // A successful move ends 241 and 242 itself and skips the remaining rows; a failed one
        // goes on testing them.
        if (move(r, row)) {
          r.end(241);
          r.end(242);
          return;
        }
        break;
      case Action::response:
        response_screen(r, row);
        break;
      case Action::drink:
        // Returns with 248 as its last statement, without 241 and 242.
        drink_beer(r);
        return;
      case Action::take_pin:
        // Only at location 14 with has_pin 0; good_ending never returns, so no later row is
        // tested.
        game->has_pin = 1;                                    r.end(236);
        print_line(text(kTakePin));                           r.end(237);
        good_ending();
    }
  }
  r.end(241);
  r.end(242);
}

[[noreturn]] void good_ending() {
  Routine r;
  r.end(337);
  colour_set(2, 0, 0, kColourFgGiven | kColourBgGiven);      r.end(338);
  clear_screen(0, 0, 0);                                      r.end(339);
  int32_t stmt = 340;
  for (std::string_view line : kGoodEndingLines) {
    print_line(text(line));                                   r.end(stmt++);
  }
  print_empty_line();                                         r.end(344);
  // Keys already typed are not dropped first, so a buffered key can end this wait.
  wait_for_key(r, 345);
  end_program();
}

// clang-format on
