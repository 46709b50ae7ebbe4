// The input statement: prompt, the line from the editor or from standard input, and the values.
#include "console/input_statement.h"

#include <string>
#include <vector>

#include "console/console_input.h"
#include "console/console_output.h"
#include "console/input_editor.h"
#include "core/events.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "files/out_of_memory.h"
#include "input/key_ring.h"
#include "input/key_wait.h"
#include "screen/image.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

namespace {

constexpr char kQuestion[] = "? ";
constexpr char kRedo[] = "Redo from start";
constexpr int32_t kErrInputPastEnd = 62;

void print_text(const char* text, int32_t length, int32_t line_end) {
  print_bytes(reinterpret_cast<const uint8_t*>(text), length, line_end);
}

void prompt_print(int32_t flags, const StringDesc* prompt, bool question) {
  if ((flags & kInputPromptGiven) && prompt) print_string(prompt, 0);
  if (question) print_text(kQuestion, 2, 0);
}

// A line typed at the cursor of dest_image. Shutdown, and an error dialog answered No, park the
// thread inside the checkpoint of the wait.
bool keyboard_line_read(bool stay_on_line, std::string* line) {
  LineEditor editor;
  EditorView view;
  view.update(editor);
  const uint32_t mark = temp_mark();
  for (;;) {
    StringDesc* key = read_key();
    uint8_t bytes[2] = {0, 0};
    const int32_t length = key->length;
    for (int32_t k = 0; k < length && k < 2; ++k) bytes[k] = key->text[k];
    release_temps(mark, 0);
    if (length == 0) {
      key_wait(true);
      if (attention_pending.load(kRelaxed) != 0 || error_is_pending()) {
        check_statement(0);
        // An event handler may have changed the screen under the line.
        if (!view.still_valid()) view.reanchor(editor);
      }
      continue;
    }
    if (editor.key(bytes, length)) break;
    view.update(editor);
  }
  view.finish(editor, stay_on_line);
  line->assign(editor.text());
  return true;
}

// A line of standard input for the console; the line end is written unless the cursor stays.
bool console_line(bool stay_on_line, std::string* line) {
  console_flush();
  const int64_t column = console_column();
  if (console_line_read(line) == ConsoleLine::end) {
    raise_error(kErrInputPastEnd);
    return false;
  }
  // The terminal echoed the typed line and its line end on its screen only when the output
  // goes there too; a pipe or a file gets the line end from here.
  if (console_input_is_terminal() && console_output_is_terminal()) {
    console_column_reset();
    if (stay_on_line && console_output_is_terminal()) {
      // Back up to the end of the typed text on the line above.
      const int64_t behind = column + int64_t(line->size());
      const std::string back = "\x1b[A\x1b[" + std::to_string(behind) + "G";
      console_write_raw(back.data(), back.size());
      console_column_set(behind);
    }
  } else if (!stay_on_line) {
    print_bytes(nullptr, 0, 1);
  }
  return true;
}

bool line_read(bool stay_on_line, std::string* line) {
  if (dest_image.get()->to_console) return console_line(stay_on_line, line);
  return keyboard_line_read(stay_on_line, line);
}

}  // namespace

void input_values(int32_t flags, const StringDesc* prompt, const InputVariable* variables,
                  int32_t count) try {
  if (error_is_pending()) return;
  if (count < 0 || (count > 0 && !variables)) return raise_error(5);
  const bool stay = (flags & kInputStayOnLine) != 0;
  const bool question = !(flags & kInputPromptGiven) || (flags & kInputQuestion);
  std::vector<int32_t> types(size_t(count), 0);
  for (int32_t i = 0; i < count; ++i) types[i] = variables[i].type;
  std::vector<InputValue> values;
  std::string line;
  for (;;) {
    prompt_print(flags, prompt, question);
    if (!line_read(stay, &line)) return;
    if (input_parse(reinterpret_cast<const uint8_t*>(line.data()), line.size(), types.data(), count,
                    &values)) {
      break;
    }
    if (stay) print_bytes(nullptr, 0, 1);
    print_text(kRedo, int32_t(sizeof kRedo - 1), 1);
  }
  for (int32_t i = 0; i < count; ++i) input_assign(variables[i], values[i]);
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}

void input_line(int32_t flags, const StringDesc* prompt, StringDesc* target) try {
  if (error_is_pending()) return;
  if (!target) return raise_error(5);
  prompt_print(flags, prompt, false);
  std::string line;
  if (!line_read((flags & kInputStayOnLine) != 0, &line)) return;
  input_assign({kInputString, target}, InputValue{line, 0});
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}
