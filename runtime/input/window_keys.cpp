// The toolkit's key callbacks turned into key codes.
#include "input/window_keys.h"

#include "input/key_codes.h"
#include "input/key_events.h"

namespace {

void send(int32_t code, bool down) {
  if (down)
    key_down(code);
  else
    key_up(code);
}

struct SpecialKey {
  int key;  // the toolkit's GLUT_KEY_* number
  int32_t code;
};

constexpr SpecialKey kSpecialKeys[] = {
    {11, kKeyF11},         {12, kKeyF12},       {100, kKeyLeft},      {101, kKeyUp},
    {102, kKeyRight},      {103, kKeyDown},     {104, kKeyPageUp},    {105, kKeyPageDown},
    {106, kKeyHome},       {107, kKeyEnd},      {108, kKeyInsert},    {112, kKeyLeftShift},
    {113, kKeyRightShift}, {114, kKeyLeftCtrl}, {115, kKeyRightCtrl}, {116, kKeyLeftAlt},
    {117, kKeyRightAlt},
};

}  // namespace

void on_char_key(unsigned char character, bool down, int modifiers) {
  int32_t code = character;
  if (modifiers & kModifierCtrl) {
    // Ctrl turns letters into control characters; the key is the letter.
    if (code == 10)
      code = 13;
    else if (code >= 1 && code <= 26)
      code += (modifiers & kModifierShift) ? 64 : 96;
  }
  if (code == 127) code = kKeyDelete;
  send(code, down);
}

void on_special_key(int key, bool down) {
  if (key >= 1 && key <= 10) {
    send(kKeyF1 + (key - 1) * 256, down);
    return;
  }
  for (const SpecialKey& s : kSpecialKeys) {
    if (s.key == key) {
      send(s.code, down);
      return;
    }
  }
}

bool on_window_key(int32_t code, int32_t value) {
  if (code != kKeyPause && code != kKeyBreak) return false;
  send(code, value > 0);
  return true;
}
