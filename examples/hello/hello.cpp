// A program with the console alone: no window and no X display. It prints in colour, asks for
// a name and two numbers with the input statement, and ends with the end prompt. Run it in a
// terminal, or with its input and output on pipes.
#include <pcconsole.h>

namespace {

void program() {
  Routine routine;
  print_line(text("Hello from pcconsole."));
  routine.end(10);
  colour_set(14, 1, 0, kColourFgGiven | kColourBgGiven);
  print_stay(text("Yellow on blue"));
  routine.end(20);
  colour_set(7, 0, 0, kColourFgGiven | kColourBgGiven);
  print_empty_line();
  routine.end(30);

  StringDesc* name = routine.local_string();
  const InputVariable asked_name{kInputString, name};
  input_values(kInputPromptGiven | kInputQuestion, text("Your name"), &asked_name, 1);
  routine.end(40);
  print_line(string_concat(text("Hello, "), name));
  routine.end(50);

  // A line that does not read as two numbers is asked again ("Redo from start").
  int32_t a = 0;
  int32_t b = 0;
  const InputVariable numbers[] = {{kInputInt32, &a}, {kInputInt32, &b}};
  input_values(kInputPromptGiven | kInputQuestion, text("Two numbers"), numbers, 2);
  routine.end(60);
  print_line(string_concat(text("Their sum is"), number_text(int64_t(a) + b)));
  routine.end(70);

  end_program();
}

}  // namespace

int main(int argc, char** argv) {
  return runtime_main_console(argc, argv, program);
}
