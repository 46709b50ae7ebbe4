// The toolkit's key callbacks and the window system's native key reports turned into key codes.
#include "input/window_keys.h"

#include "input/held_keys.h"
#include "input/key_codes.h"
#include "input/key_events.h"
#include "input/writer_guard.h"
#include "platform/key_state.h"

namespace {

constexpr int kNativeKeys = 256;
// The code each native key's press sent, 0 while the key is up. Window thread, under the
// keyboard writer guard.
KeyCode native_pressed[kNativeKeys];

constexpr KeyCode kModifierKeys[] = {kKeyLeftShift, kKeyRightShift, kKeyLeftCtrl,
                                     kKeyRightCtrl, kKeyLeftAlt,    kKeyRightAlt};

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

bool bit_set(const uint8_t (&bits)[32], int n) {
  return (bits[n / 8] >> (n % 8)) & 1;
}

}  // namespace

int32_t char_key_code(unsigned char character, int modifiers) {
  int32_t code = character;
  if (modifiers & kModifierCtrl) {
    // Ctrl turns letters into control characters; the key is the letter.
    if (code == 10)
      code = 13;
    else if (code >= 1 && code <= 26)
      code += (modifiers & kModifierShift) ? 64 : 96;
  }
  if (code == 127) code = kKeyDelete;
  return code;
}

int32_t special_key_code(int key) {
  if (key >= 1 && key <= 10) return kKeyF1 + (key - 1) * 256;
  for (const SpecialKey& s : kSpecialKeys)
    if (s.key == key) return s.code;
  return 0;
}

void on_char_key(unsigned char character, bool down, int modifiers) {
  send(char_key_code(character, modifiers), down);
}

void on_special_key(int key, bool down) {
  if (const int32_t code = special_key_code(key)) send(code, down);
}

bool on_window_key(int32_t code, int32_t value) {
  if (code != kKeyPause && code != kKeyBreak) return false;
  send(code, value > 0);
  return true;
}

void on_native_key(uint32_t native, int32_t code, bool down) {
  if (native >= kNativeKeys) return;
  KeyboardWriterGuard guard;
  KeyCode& pressed = native_pressed[native];
  if (down) {
    if (code == 0) return;
    // A repeat that comes out as another code (Shift pressed while a letter repeats) ends the
    // first one, which would otherwise never see its release.
    if (pressed != 0 && pressed != code) key_up(pressed);
    pressed = code;
    key_down(code);
    return;
  }
  const KeyCode was = pressed;
  pressed = 0;
  if (was != 0)
    key_up(was);
  else if (code != 0 && key_held(code))
    key_up(code);
}

void on_native_pause_key(uint32_t native, bool is_break, bool down) {
  KeyboardWriterGuard guard;
  on_native_key(native, is_break || ctrl_held() ? kKeyBreak : kKeyPause, down);
}

void on_native_scroll_lock_key(uint32_t native, bool down) {
  KeyboardWriterGuard guard;
  // Ctrl+Scroll Lock is Break and leaves the toggle alone; the toggle and the key layer's
  // Scroll Lock state change together, so the lock-key synchronisation never finds them apart.
  if (!down || !ctrl_held()) platform_scroll_lock_key(down);
  on_native_key(native, kKeyScrollLock, down);
}

void on_native_num_lock_key(bool down) {
  KeyboardWriterGuard guard;
  // The window system toggles Num Lock on every press, Ctrl or not; the synchronisation sees
  // every second press as a press, and Ctrl+Num Lock must pause on each of them.
  if (down && ctrl_held()) key_down(kKeyNumLock);
}

void on_native_keyboard_state(const uint8_t (&down)[32], const int32_t (&modifier)[256]) {
  KeyboardWriterGuard guard;
  for (int n = 0; n < kNativeKeys; ++n) {
    if (native_pressed[n] != 0 && !bit_set(down, n)) {
      const KeyCode code = native_pressed[n];
      native_pressed[n] = 0;
      key_up(code);
    }
  }
  for (const KeyCode m : kModifierKeys) {
    int first_down = -1;
    for (int n = 0; n < kNativeKeys && first_down < 0; ++n)
      if (modifier[n] == m && bit_set(down, n)) first_down = n;
    if (first_down < 0) {
      if (key_held(m)) key_up(m);
      continue;
    }
    if (native_pressed[first_down] == 0) native_pressed[first_down] = m;
    if (!key_held(m)) key_down_from_state(m);
  }
  refresh_keyboard_flags();
}

void native_keys_reset() {
  KeyboardWriterGuard guard;
  for (KeyCode& c : native_pressed) c = 0;
}
