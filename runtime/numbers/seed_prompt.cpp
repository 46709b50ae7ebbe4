// Reading the random-number seed: a minimal line input from the key ring, echoed on the screen.
#include "numbers/seed_prompt.h"

#include <string>

#include "core/events.h"
#include "errors/errors.h"
#include "input/key_ring.h"
#include "platform/sleep.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

namespace {

constexpr char kPrompt[] = "Random-number seed (-32768 to 32767)? ";
constexpr char kRedo[] = "Redo from start";
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;

void print_text(const char* text, int32_t length, int32_t line_end) {
  print_bytes(reinterpret_cast<const uint8_t*>(text), length, line_end);
}

// Reads typed characters until Enter; Backspace removes the last one. Waits in 9 ms steps with
// a checkpoint after each.
bool read_line(std::string& line) {
  line.clear();
  for (;;) {
    if (error_is_pending()) return false;
    StringDesc* key = read_key();
    const int32_t length = key->length;
    const uint8_t ch = length > 0 ? key->text[0] : 0;
    string_free(key);
    if (length == 0) {
      platform_sleep(9);
      check_statement(0);
      continue;
    }
    if (length == 2) continue;  // extended keys have no place in a number
    if (ch == kEnter) {
      print_text("", 0, 1);
      return true;
    }
    if (ch == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        print_text("\x1d \x1d", 3, 0);  // left, blank, left
      }
      continue;
    }
    if (ch < 32) continue;
    line += char(ch);
    print_text(reinterpret_cast<const char*>(&ch), 1, 0);
  }
}

// A whole number from -32768 to 32767, spaces around it allowed.
bool parse_seed(const std::string& line, int16_t* value) {
  size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) i = line.size();
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  int32_t magnitude = 0;
  size_t digits = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    magnitude = magnitude * 10 + (line[i++] - '0');
    if (magnitude > 32768) return false;
    ++digits;
  }
  if (digits == 0 || line.find_first_not_of(' ', i) != std::string::npos) return false;
  const int32_t number = negative ? -magnitude : magnitude;
  if (number > 32767) return false;
  *value = int16_t(number);
  return true;
}

}  // namespace

bool seed_prompt_read(int16_t* value) {
  std::string line;
  for (;;) {
    print_text(kPrompt, int32_t(sizeof kPrompt - 1), 0);
    if (!read_line(line)) return false;
    if (parse_seed(line, value)) return true;
    print_text(kRedo, int32_t(sizeof kRedo - 1), 1);
  }
}
