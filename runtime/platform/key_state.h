// The operating system's lock toggles and physically held modifier keys.
#pragma once

struct PlatformKeyState {
  bool scroll_lock_on = false;  // lock toggles
  bool caps_lock_on = false;
  bool num_lock_on = false;
  bool scroll_lock_down = false;  // keys physically down
  bool left_shift_down = false;
  bool right_shift_down = false;
  bool left_ctrl_down = false;
  bool right_ctrl_down = false;
  bool left_alt_down = false;
  bool right_alt_down = false;
};

// One reading of the X display's keyboard: Caps Lock and Num Lock from the keyboard
// indicators, keys down from the keymap, Scroll Lock's toggle from its presses. Everything is
// off without a display.
PlatformKeyState platform_key_state();

// The lock toggles alone (keys down are left off), for the frame thread's polling: the
// indicators are read from the display only after it reported a change, so a reading that
// finds none costs no round trip.
PlatformKeyState platform_lock_toggles();

// The window's key hook reports the Scroll Lock key: the usual X keyboard map does not toggle
// its indicator, so its toggle is kept here, flipped by each press that is not a repeat.
void platform_scroll_lock_key(bool press);

// Test seam: the state every reading returns in place of the display's; null removes it.
void platform_key_state_set_for_test(const PlatformKeyState* state);
