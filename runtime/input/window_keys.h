// The window's key reports, as the toolkit and the window system's key hooks deliver them.
#pragma once
#include <cstdint>

// Modifier bits as glutGetModifiers reports them (GLUT_ACTIVE_SHIFT, _CTRL, _ALT).
constexpr int kModifierShift = 1;
constexpr int kModifierCtrl = 2;
constexpr int kModifierAlt = 4;

// A character key (keyboard and keyboard-up callbacks); modifiers as glutGetModifiers gives
// them inside the callback.
void on_char_key(unsigned char character, bool down, int modifiers);

// A special key (special and special-up callbacks) by the toolkit's number; unmapped keys are
// ignored.
void on_special_key(int key, bool down);

// A key seen by the window system's own key hook: Pause (100019) and Break (100318), value > 0
// for a press. False for any other code: the hook did not handle it.
bool on_window_key(int32_t code, int32_t value);

// The key code of a character as the toolkit delivers it: Ctrl's control characters are taken
// back to their letters, the Delete character is the Delete key.
int32_t char_key_code(unsigned char character, int modifiers);

// The key code of the toolkit's special key number, 0 for keys without one.
int32_t special_key_code(int key);

// Keys the window system reports beside the toolkit's, named here because the window layer
// cannot include key_codes.h beside Xlib (which has a KeyCode of its own).
constexpr int32_t kWindowKeyScrollLock = 100302;

// Key reports of the window system by native key number (0-255, the X key code), in the order
// the keys went down and came up. A press remembers the code it sent, and the key's release
// ends that same code, whatever modifiers are held by then; a release of a key whose press was
// not seen ends the code only if it is held. Code 0 is a key without a code: it is ignored.
void on_native_key(uint32_t native, int32_t code, bool down);

// The Pause key's press: Break when its symbol says so or a Ctrl key is held, else Pause.
void on_native_pause_key(uint32_t native, bool is_break, bool down);

// The Scroll Lock key: the key layer's press and release, and the system toggle that follows
// the presses Ctrl does not turn into Break.
void on_native_scroll_lock_key(uint32_t native, bool down);

// The Num Lock key: with a Ctrl key held each press pauses. Its toggle is followed by the
// lock-key synchronisation, so nothing else happens here.
void on_native_num_lock_key(bool down);

// The keyboard as it is now, after the window got the focus back or lost key reports: bit n of
// down is set while native key n is down; modifier[n] is the code of native key n when it is a
// Shift, Ctrl or Alt key, else 0. Keys held here that are not down are released; Shift, Ctrl
// and Alt keys down but not held are pressed.
void on_native_keyboard_state(const uint8_t (&down)[32], const int32_t (&modifier)[256]);

// Forgets every native press (start-up).
void native_keys_reset();
