// Scan codes to held key codes, from the key translation table.
#include "devices/keyboard_buttons.h"

#include <vector>

#include "devices/devices.h"
#include "input/held_keys.h"
#include "input/key_codes.h"
#include "input/key_table.h"

namespace {

std::vector<KeyCode> codes_of[kKeyboardButtons + 1];

// The modifier and lock keys have no row of their own in the translation table.
struct ScanCode {
  int32_t scan;
  KeyCode code;
};
constexpr ScanCode kModifiers[] = {
    {0x2A, kKeyLeftShift}, {0x36, kKeyRightShift}, {0x1D, kKeyLeftCtrl},
    {0x1D, kKeyRightCtrl}, {0x38, kKeyLeftAlt},    {0x38, kKeyRightAlt},
    {0x3A, kKeyCapsLock},  {0x45, kKeyNumLock},    {0x46, kKeyScrollLock},
};

void add(int32_t scan, KeyCode code) {
  if (scan < 1 || scan > kKeyboardButtons || code == 0) return;
  for (const KeyCode c : codes_of[scan])
    if (c == code) return;
  codes_of[scan].push_back(code);
}

}  // namespace

void keyboard_buttons_init() {
  for (auto& codes : codes_of) codes.clear();
  // Character rows hold their character; rows from 256 on the extended key scan * 256.
  for (int row = 0; row < kKeyTableExtended; ++row) add(KeyTranslationTable[row][kRowScan], row);
  for (int row = kKeyTableExtended; row < kKeyTableKeypad; ++row)
    add(KeyTranslationTable[row][kRowScan], (row - kKeyTableExtended) * 256);
  for (const ScanCode& m : kModifiers) add(m.scan, m.code);
}

bool keyboard_button_down(int32_t scan) {
  if (scan < 1 || scan > kKeyboardButtons) return false;
  for (const KeyCode code : codes_of[scan])
    if (key_held(code)) return true;
  return false;
}
