// The program's command line.
#include "files/command_line.h"

#include <cstring>
#include <string>

#include "errors/errors.h"
#include "strings/string_store.h"

StringDesc* command_line_text = nullptr;

// Joins the arguments from argv[1] on with single spaces: arguments "a" and "b c" give "a b c".
// With argc 1 or a null argv the text is empty.
void command_line_build(int argc, char** argv) {
  std::string text;
  for (int i = 1; argv && i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  // Made once as a permanent string, which command_line_get reads without a null check, so this
  // must run before any read.
  command_line_text = string_new(uint32_t(text.size()), false);
  if (!text.empty()) std::memcpy(command_line_text->text, text.data(), text.size());
}

StringDesc* command_line_get() {
  // While an error is pending, an empty temporary string comes back instead of a copy.
  if (error_is_pending()) return string_new(0, true);
  StringDesc* copy = string_new(uint32_t(command_line_text->length), true);
  if (command_line_text->length > 0) {
    std::memcpy(copy->text, command_line_text->text, size_t(command_line_text->length));
  }
  return copy;
}
