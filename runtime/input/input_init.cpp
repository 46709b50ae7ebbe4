// Seeding the keyboard state at start-up and the frame thread's lock-key synchronisation.
#include "input/input_init.h"

#include "input/held_keys.h"
#include "input/key_events.h"
#include "input/key_ring.h"
#include "input/mouse.h"
#include "input/scan_port.h"
#include "input/window_keys.h"
#include "input/writer_guard.h"
#include "platform/key_state.h"

namespace {

// Native key numbers stored with the lock and modifier keys.
constexpr int32_t kNativeNumLock = 300;
constexpr int32_t kNativeCapsLock = 301;

void seed_key(bool on, KeyCode code, int32_t native) {
  if (!on) return;
  key_supply_native(native);
  key_down_from_state(code);
}

// Caps Lock and Num Lock read as held while toggled on; a change is a press or a release.
void sync_lock(bool on, KeyCode code, int32_t native) {
  const bool held = key_held(code) != 0;
  if (on == held) return;
  key_supply_native(native);
  if (held)
    key_up(code);
  else
    key_down(code);
  refresh_keyboard_flags();
}

}  // namespace

void input_init() {
  const PlatformKeyState os = platform_key_state();
  KeyboardWriterGuard guard;
  scan_code_queue_reset();
  held_keys_reset();
  key_events_reset();
  native_keys_reset();
  if (os.scroll_lock_on) hold_key(kKeyScrollLockState);
  seed_key(os.scroll_lock_down, kKeyScrollLock, 302);
  seed_key(os.left_shift_down, kKeyLeftShift, 304);
  seed_key(os.right_shift_down, kKeyRightShift, 303);
  seed_key(os.left_ctrl_down, kKeyLeftCtrl, 306);
  seed_key(os.right_ctrl_down, kKeyRightCtrl, 305);
  seed_key(os.left_alt_down, kKeyLeftAlt, 308);
  seed_key(os.right_alt_down, kKeyRightAlt, 307);
  seed_key(os.caps_lock_on, kKeyCapsLock, kNativeCapsLock);
  seed_key(os.num_lock_on, kKeyNumLock, kNativeNumLock);
  refresh_keyboard_flags();
  key_hit_queue_clear();
  key_ring_reset();
  mouse_queue_reset();
}

void lock_keys_sync() {
  // Read under the guard: the window thread changes the Scroll Lock toggle and the Num Lock
  // held code together with its key presses, and a reading from before such a press would
  // undo them.
  KeyboardWriterGuard guard;
  const PlatformKeyState os = platform_lock_toggles();
  if (os.scroll_lock_on != (key_held(kKeyScrollLockState) != 0)) {
    if (os.scroll_lock_on)
      hold_key(kKeyScrollLockState);
    else
      unhold_key(kKeyScrollLockState);
    refresh_keyboard_flags();
  }
  sync_lock(os.caps_lock_on, kKeyCapsLock, kNativeCapsLock);
  sync_lock(os.num_lock_on, kKeyNumLock, kNativeNumLock);
}
