// A program with the console alone, for the console tests. The first argument names the scene:
//   talk    lines of text (code page 437, a tab, colours), a question with "? ", two numbers
//           asked until they fit, a whole line, one more staying on its line, then the end
//   error   error 9 at statement 60, then a line after it
//   flood   lines until standard output is gone
//   eof     a question on an input that has ended, then a line after it
#include <cstdint>
#include <cstring>
#include <string>

#include "console/input_statement.h"
#include "core/events.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "process/console_main.h"
#include "process/program_end.h"
#include "screen/cursor_colour.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

namespace {

std::string scene;
uint32_t statement_mark = 0;

void statement_end(int32_t line) {
  release_temps(statement_mark, 0);
  if (attention_pending.load(kRelaxed)) check_statement(line);
}

void say(const std::string& text, int32_t line_end = 1) {
  StringDesc* s = string_literal(text.data(), uint32_t(text.size()));
  print_fit_check(s);
  print_string(s, 0);
  if (line_end) print_string(empty_string, 1);
}

std::string text_of(const StringDesc* s) {
  return std::string(reinterpret_cast<const char*>(s->text), size_t(s->length));
}

void talk() {
  say("Hello, console");
  statement_end(10);
  say("\x80\xb0\x01 caf\x82\tend");
  statement_end(20);
  colour_set(14, 1, 0, kColourFgGiven | kColourBgGiven);
  say("yellow on blue", 0);
  colour_set(7, 0, 0, kColourFgGiven | kColourBgGiven);
  say("");
  statement_end(30);
  StringDesc* name = string_new(0, false);
  InputVariable v{kInputString, name};
  input_values(kInputPromptGiven | kInputQuestion, string_literal_z("Name"), &v, 1);
  statement_end(40);
  say("Hello " + text_of(name));
  statement_end(50);
  int16_t a = 0;
  int16_t b = 0;
  const InputVariable two[] = {{kInputInt16, &a}, {kInputInt16, &b}};
  input_values(kInputPromptGiven, string_literal_z("Two numbers: "), two, 2);
  statement_end(60);
  say("Sum " + std::to_string(a + b));
  statement_end(70);
  StringDesc* line = string_new(0, false);
  input_line(kInputPromptGiven, string_literal_z("Line: "), line);
  statement_end(80);
  say("Got " + std::to_string(line->length) + " [" + text_of(line) + "]");
  statement_end(90);
  input_line(kInputPromptGiven | kInputStayOnLine, string_literal_z("More: "), line);
  statement_end(100);
  say(" <");
  statement_end(110);
}

void run_scene() {
  statement_mark = temp_mark();
  if (scene == "talk") {
    talk();
  } else if (scene == "error") {
    say("before");
    raise_error(9);
    statement_end(60);
    say("after");
    statement_end(70);
  } else if (scene == "flood") {
    for (int32_t k = 0;; ++k) {
      say("line " + std::to_string(k));
      statement_end(10);
    }
  } else if (scene == "eof") {
    int32_t n = 5;
    InputVariable v{kInputInt32, &n};
    input_values(0, nullptr, &v, 1);
    statement_end(10);
    say("after " + std::to_string(n));
    statement_end(20);
  }
  end_program();
}

}  // namespace

int main(int argc, char** argv) {
  scene = argc > 1 ? argv[1] : "";
  return runtime_main_console(argc, argv, run_scene);
}
