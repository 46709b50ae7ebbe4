// The turn screen drawn at the top of every turn: title block, compass and help hint.
#include "game_state.h"
#include "scenes.h"
#include "screen/cursor_colour.h"
#include "strings/string_ops.h"

namespace {

// Whether the exit text of the current location names a direction.
bool exit_names(std::string_view word) {
  // Found positions count from 1, so any result above 0 means the word appears somewhere in the
  // location's exit text.
  return string_find(1, exit_text_at(game->location), text(word), false) > 0;
}

}  // namespace

// clang-format off

void draw_turn_screen() {
  Routine r;
  // The title block is a fixed run of lines, with blank rows printed as kTitleBlockWidth spaces,
  // so it looks the same on every turn.
  clear_screen(0, 0, 0);                                      r.end(44);
  print_empty_line();                                         r.end(45);
  print_empty_line();                                         r.end(46);
  print_line(string_space(kTitleBlockWidth));                 r.end(47);
  print_line(string_space(kTitleBlockWidth));                 r.end(48);
  print_line(string_space(kTitleBlockWidth));                 r.end(49);
  print_line(text(kTitleLine));                               r.end(50);
  print_line(text(kSeriesLine));                              r.end(51);
  print_line(string_space(kTitleBlockWidth));                 r.end(52);
  print_line(text(kWrittenByLine));                           r.end(53);
  print_line(string_space(kTitleBlockWidth));                 r.end(54);
  print_line(text(kAuthorLine));                              r.end(55);
  print_line(empty_string);                                   r.end(56);
  print_line(text(kNoticeLine));                              r.end(57);
  print_line(empty_string);                                   r.end(58);

  // The compass takes three rows: north under an indent, then west and east between the bars, then
  // south under the same indent.
  print_stay(string_space(kCompassIndent));                   r.end(59);
  if (holds(exit_names("NORTH"))) {
    print_line(text("N"));
  } else {
    // Without a north exit, an empty line still ends the row, so the rows below stay at the same
    // height on every turn.
    print_empty_line();
  }                                                           r.end(60);
  print_stay(text(kCompassLeftBar));                          r.end(61);
  // A space in place of a missing letter keeps the centre and the right bar at fixed columns.
  print_stay(text(holds(exit_names("WEST")) ? "W" : " "));    r.end(62);
  print_stay(text(kCompassCentre));                           r.end(63);
  print_stay(text(holds(exit_names("EAST")) ? "E" : " "));    r.end(64);
  print_line(text(kCompassRightBar));                         r.end(65);
  print_stay(string_space(kCompassIndent));                   r.end(66);
  if (holds(exit_names("SOUTH"))) {
    print_line(text("S"));
  } else {
    print_empty_line();
  }                                                           r.end(67);
  print_empty_line();                                         r.end(68);
  // The help hint comes after one blank row and is followed by another.
  print_line(text(kHelpHint));                                r.end(69);
  print_empty_line();                                         r.end(70);
}

// clang-format on
