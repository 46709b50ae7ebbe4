// The first of two programs that chain: it writes on the text screen, then hands the screen and
// its directory over to the second program, which starts in its place and shows what was
// written here. Build both into one folder and start this one.
#include <pcconsole.h>

namespace {

void program() {
  Routine routine;
  window_title_set(text("Chain: first"));
  colour_set(15, 1, 0, kColourFgGiven | kColourBgGiven);
  clear_screen(0, 0, 0);
  routine.end(10);
  cursor_place(3, 5, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  print_line(text("The first program wrote this line."));
  routine.end(20);
  colour_set(14, 4, 0, kColourFgGiven | kColourBgGiven);
  cursor_place(5, 5, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  print_line(text(" ...and this one, yellow on red. "));
  routine.end(30);
  // The second program lies in this program's own folder; a start that works does not return.
  chain_to_program(text("second"));
  routine.end(40);
  colour_set(15, 1, 0, kColourFgGiven | kColourBgGiven);
  print_line(text("The second program could not be started."));
  routine.end(50);
  end_program();
}

}  // namespace

int main(int argc, char** argv) {
  return runtime_main(argc, argv, program);
}
