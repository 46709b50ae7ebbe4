// The keyboard input statement's line editor and value parsing. The input: a screen mode bit
// and the variables' types, then keys (a byte, or 0 and a scan code) for the editor drawing at
// the cursor; what is left is also parsed as a line of its own. Checks: the insert point stays
// inside the text, the cursor inside the screen, the text matches a model of the keys; a line
// that parses gives one value per variable, each inside its type, and integers read back.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/input_editor.h"
#include "console/input_parse.h"
#include "fuzz_support.h"
#include "input/key_codes.h"
#include "screen/image.h"
#include "screen/screen_mode.h"
#include "screen_fixture.h"

namespace {

constexpr size_t kMaxLine = 4096;

// The editor's keys applied to a plain string: what the text must be.
struct Model {
  std::string text;
  size_t at = 0;
  bool insert = true;
  void type(char c) {
    if (insert || at == text.size()) {
      if (text.size() >= kMaxLine) return;
      text.insert(at, 1, c);
    } else {
      text[at] = c;
    }
    ++at;
  }
  bool key(uint8_t b0, uint8_t b1, int32_t length) {
    if (length == 2) {
      const KeyCode k = KeyCode(b1) << 8;
      if (k == kKeyLeft && at > 0) --at;
      if (k == kKeyRight && at < text.size()) ++at;
      if (k == kKeyHome) at = 0;
      if (k == kKeyEnd) at = text.size();
      if (k == kKeyInsert) insert = !insert;
      if (k == kKeyDelete && at < text.size()) text.erase(at, 1);
      return false;
    }
    if (b0 == 13) return true;
    if (b0 == 8 && at > 0) text.erase(--at, 1);
    if (b0 == 27) text.clear(), at = 0;
    if (b0 == 9) {
      do type(' ');
      while (at % 8 != 0 && text.size() < kMaxLine);
    }
    if (b0 >= 32 && b0 != 127) type(char(b0));
    return false;
  }
};

bool inside(int32_t type, long double v) {
  switch (type) {
    case kInputInt8:
      return v >= INT8_MIN && v <= INT8_MAX && v == std::floor(v);
    case kInputUint8:
      return v >= 0 && v <= UINT8_MAX && v == std::floor(v);
    case kInputInt16:
      return v >= INT16_MIN && v <= INT16_MAX && v == std::floor(v);
    case kInputUint16:
      return v >= 0 && v <= UINT16_MAX && v == std::floor(v);
    case kInputInt32:
      return v >= INT32_MIN && v <= INT32_MAX && v == std::floor(v);
    case kInputUint32:
      return v >= 0 && v <= UINT32_MAX && v == std::floor(v);
    case kInputInt64:
      return v >= -0x1p63L && v < 0x1p63L && v == std::floor(v);
    case kInputUint64:
      return v >= 0 && v < 0x1p64L && v == std::floor(v);
    case kInputSingle:
      return std::fabs(v) <= FLT_MAX;
    case kInputDouble:
      return std::fabs(v) <= DBL_MAX;
    default:
      return std::isfinite(v);
  }
}

bool integer_type(int32_t type) {
  return type >= kInputInt8 && type <= kInputUint64;
}

void check_parse(const std::string& line, const std::vector<int32_t>& types) {
  std::vector<InputValue> values;
  const bool ok = input_parse(reinterpret_cast<const uint8_t*>(line.data()), line.size(),
                              types.data(), int32_t(types.size()), &values);
  fuzz_check(values.size() == types.size(), "one value per variable");
  if (!ok) return;
  for (size_t i = 0; i < types.size(); ++i) {
    if (types[i] == kInputString) {
      fuzz_check(values[i].text.size() <= line.size(), "a string no longer than the line");
      continue;
    }
    fuzz_check(inside(types[i], values[i].number), "a number inside its type");
    if (!integer_type(types[i])) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%.0Lf", values[i].number);
    std::vector<InputValue> again;
    const int32_t one = types[i];
    fuzz_check(
        input_parse(reinterpret_cast<const uint8_t*>(text), std::strlen(text), &one, 1, &again) &&
            again[0].number == values[i].number,
        std::string("the integer reads back: ") + text);
  }
}

}  // namespace

FUZZ_TARGET_STARTS_RUNTIME

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t head = in.byte();
  std::vector<int32_t> types(head & 7);
  for (int32_t& t : types) t = in.byte() % kInputTypeCount;
  screen_fresh();
  if (head & 0x80) screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  fuzz_check(fuzz_statement_end() == 0, "the screen mode");

  const std::string keys = in.rest();
  LineEditor editor(kMaxLine);
  EditorView view;
  Model model;
  view.update(editor);
  size_t k = 0;
  while (k < keys.size()) {
    uint8_t bytes[2] = {uint8_t(keys[k]), 0};
    int32_t length = 1;
    if (bytes[0] == 0 && k + 1 < keys.size()) {
      bytes[1] = uint8_t(keys[k + 1]);
      length = 2;
    }
    k += size_t(length);
    const bool taken = editor.key(bytes, length);
    fuzz_check(taken == model.key(bytes[0], bytes[1], length), "Enter takes the line");
    if (taken) break;
    view.update(editor);
    fuzz_check(editor.text() == model.text && editor.cursor() == model.at, "the model's text");
    const Image* img = dest_image.get();
    fuzz_check(img->cursor_row >= 1 && img->cursor_row <= image_text_rows(img) &&
                   img->cursor_col >= 1 && img->cursor_col <= image_text_cols(img),
               "the cursor inside the screen");
  }
  view.finish(editor, (head & 0x40) != 0);
  fuzz_check(fuzz_statement_end() == 0, "editing raises nothing");
  check_parse(editor.text(), types);
  check_parse(keys.substr(0, 512), types);
  return 0;
}
