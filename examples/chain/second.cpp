// The second of two programs that chain: started by the first, it takes over the screen the
// first one left (text, colours and cursor) and writes below it.
#include <pcconsole.h>

namespace {

void program() {
  Routine routine;
  window_title_set(text("Chain: second"));
  // Takes the screen over when this start is a chain's; a start of its own changes nothing.
  chained_start_check();
  routine.end(10);
  colour_set(10, 1, 0, kColourFgGiven | kColourBgGiven);
  cursor_place(8, 5, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  print_line(text("The second program runs on the screen the first one left."));
  routine.end(20);
  end_program();
}

}  // namespace

int main(int argc, char** argv) {
  return runtime_main(argc, argv, program);
}
