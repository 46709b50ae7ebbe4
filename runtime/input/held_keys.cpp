// HeldKeys: held codes with their native key numbers; the keyboard flag bytes.
#include "input/held_keys.h"

#include <atomic>
#include <vector>

#include "core/conv_memory.h"
#include "input/writer_guard.h"

namespace {

// Parallel arrays; when full they grow by exactly one slot.
struct HeldKeys {
  std::vector<KeyCode> codes;
  std::vector<int32_t> natives;
};
HeldKeys held;
// Set by key_supply_native and cleared by the next hold_key, even when that key is already held,
// so a supplied number never carries over to a later key.
int32_t native_supply = 0;

int find_held(KeyCode code) {
  for (size_t i = 0; i < held.codes.size(); ++i)
    if (held.codes[i] == code) return int(i);
  return -1;
}

// The code a key has on the numeric keypad, or 0.
KeyCode keypad_equivalent(KeyCode code) {
  // Keypad codes run 0-9, then . / * - + Enter from kKeyKeypad0, so '*' (42) maps to 100268 and
  // '7' (55) to kKeyKeypad0 + 7 = 100263.
  switch (code) {
    case 13:
      return kKeyKeypadEnter;
    case 42:
      return 100268;
    case 43:
      return 100270;
    case 45:
      return 100269;
    case 46:
      return kKeyKeypadPeriod;
    case 47:
      return kKeyKeypadDivide;
    default:
      break;
  }
  if (code >= '0' && code <= '9') return kKeyKeypad0 + (code - '0');
  // Only the high byte is compared: Up, 0x4800, has scan byte 72 at index 8 and maps to
  // kKeyKeypadCursorFirst + 8 = 200008.
  if (code >= 256 && code <= 0xFFFF) {
    // Scan bytes of Insert, End, Down, Page Down, Left, 5, Right, Home, Up, Page Up, Delete.
    constexpr int kCursorScans[] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73, 83};
    for (int i = 0; i < 11; ++i)
      if (code / 256 == kCursorScans[i]) return kKeyKeypadCursorFirst + i;
  }
  return 0;
}

void store_flag(uint32_t address, uint8_t value) {
  // The store is atomic but relaxed, so it gives no ordering against other writes.
  std::atomic_ref<uint8_t>(ConvMemory[address]).store(value, std::memory_order_relaxed);
}

}  // namespace

void key_supply_native(int32_t native) {
  KeyboardWriterGuard guard;
  native_supply = native;
}

void hold_key(KeyCode code) {
  KeyboardWriterGuard guard;
  const int32_t native = native_supply;
  native_supply = 0;
  // A repeated press keeps the native number from the first press, though the supply is still used
  // up.
  if (find_held(code) >= 0) return;
  if (held.codes.size() == held.codes.capacity()) {
    held.codes.reserve(held.codes.size() + 1);
    held.natives.reserve(held.natives.size() + 1);
  }
  held.codes.push_back(code);
  held.natives.push_back(native);
}

void unhold_key(KeyCode code) {
  KeyboardWriterGuard guard;
  const int i = find_held(code);
  if (i < 0) return;
  // Moves the last entry into the freed slot in both arrays, keeping them aligned; the order of
  // held keys is not kept.
  held.codes[i] = held.codes.back();
  held.natives[i] = held.natives.back();
  held.codes.pop_back();
  held.natives.pop_back();
}

int32_t key_held(KeyCode code) {
  KeyboardWriterGuard guard;
  // An exact match comes first; failing that, '7' reads as held while keypad 7 is held.
  if (find_held(code) >= 0) return 1;
  const KeyCode equivalent = keypad_equivalent(code);
  return equivalent != 0 && find_held(equivalent) >= 0 ? 1 : 0;
}

int32_t held_key_native(KeyCode code) {
  KeyboardWriterGuard guard;
  const int i = find_held(code);
  // Unlike key_held, this looks up only the exact code, not its keypad equivalent.
  return i < 0 ? 0 : held.natives[i];
}

int32_t held_key_count() {
  KeyboardWriterGuard guard;
  return int32_t(held.codes.size());
}

bool shift_held() {
  return key_held(kKeyLeftShift) || key_held(kKeyRightShift);
}
bool ctrl_held() {
  return key_held(kKeyLeftCtrl) || key_held(kKeyRightCtrl);
}
bool alt_held() {
  return key_held(kKeyLeftAlt) || key_held(kKeyRightAlt);
}

void refresh_keyboard_flags() {
  KeyboardWriterGuard guard;
  // key_held gives 0 or 1, so each key sets at most bit n; a held Caps Lock at n 6 gives 0x40.
  const auto bit = [](KeyCode code, int n) { return uint8_t(key_held(code) << n); };
  // Ctrl and Alt count either side here; the second byte carries only the left keys, the third
  // only the right keys plus the constant 0x10.
  store_flag(kBiosKeyboardFlags1, bit(kKeyRightShift, 0) | bit(kKeyLeftShift, 1) |
                                      uint8_t(ctrl_held() << 2) | uint8_t(alt_held() << 3) |
                                      bit(kKeyScrollLockState, 4) | bit(kKeyNumLock, 5) |
                                      bit(kKeyCapsLock, 6) | bit(kKeyInsertState, 7));
  store_flag(kBiosKeyboardFlags2, bit(kKeyLeftCtrl, 0) | bit(kKeyLeftAlt, 1) | bit(kKeySysReq, 2) |
                                      bit(kKeyPause, 3) | bit(kKeyScrollLock, 4) |
                                      bit(kKeyInsert, 7));
  store_flag(kBiosKeyboardFlags3, bit(kKeyRightCtrl, 0) | bit(kKeyRightAlt, 1) | 0x10);
}

void held_keys_reset() {
  KeyboardWriterGuard guard;
  held.codes.clear();
  held.natives.clear();
  native_supply = 0;
}
