// Error boxes as text on the terminal.
#include "console/console_dialog.h"

#include <string>

#include "console/console_output.h"
#include "console/console_terminal.h"

namespace {

constexpr int kStandardError = 2;

void put(int fd, const std::string& text) {
  terminal_write(fd, text.data(), text.size());
}

}  // namespace

MessageAnswer console_answer_of(const char* line, size_t length) {
  size_t k = 0;
  while (k < length && (line[k] == ' ' || line[k] == '\t')) ++k;
  // Only n or N after leading spaces and tabs gives No; "  no" gives No, while "yes", "x" or an
  // empty line give Yes.
  if (k < length && (line[k] == 'n' || line[k] == 'N')) return MessageAnswer::no;
  return MessageAnswer::yes;
}

MessageAnswer console_message_box(const MessageBoxRequest& request) {
  console_flush();
  std::string text;
  // Starts a new line only when the console is partway along a line on a terminal, so the caption
  // begins at column 1.
  if (console_column() != 1 && console_output_is_terminal()) text += "\n";
  text += std::string(request.caption) + "\n" + request.text + "\n";
  put(kStandardError, text);
  // Any other set of buttons returns OK as soon as the text is written, with nothing read.
  if (request.buttons != MessageButtons::yes_no) return MessageAnswer::ok;
  const int tty = terminal_open_controlling();
  if (tty < 0) return MessageAnswer::yes;
  put(tty, "(Y/N) ");
  std::string line;
  char c;
  for (;;) {
    const int64_t n = terminal_read(tty, &c, 1);
    // Enter, end of input or a failed read ends the line; whatever was read before it is the
    // answer.
    if (n != 1 || c == '\n') break;
    line.push_back(c);
  }
  terminal_close(tty);
  // The Enter typed by the user was echoed by the terminal, so the console is back at column 1.
  console_column_reset();
  return console_answer_of(line.data(), line.size());
}
