// Process entry of the game.
#include "core/program_end.h"
#include "core/runtime_main.h"
#include "screen/screen_mode.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

namespace {

// The program logic until the adventure takes its place: the start-up text screen, then the
// game's screen mode with one line, and the end prompt.
void opening_screen() {
  print_string(string_literal_z("Gullmarsh is starting."), 1);
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  print_string(string_literal_z("Gullmarsh"), 1);
  end_program();
}

}  // namespace

int main(int argc, char** argv) {
  return runtime_main(argc, argv, opening_screen);
}
