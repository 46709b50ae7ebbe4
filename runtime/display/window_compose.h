// The text a key types under the keyboard layout in force: third-level characters (AltGr),
// dead keys and compose sequences, through Xlib's own input method.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>

// Before any other thread exists: the character-type locale the input method works in. It is
// always C.UTF-8 (the standard compose sequences, whatever the user's locale), so that keys
// type the same everywhere; numbers and messages keep the C locale.
void window_compose_prepare();

// Window thread, once the window exists: the input method and its context on the window.
void window_compose_open(Display* display, Window window);

// The keysym and the Unicode character (0 for none) a key report types. A press goes through
// the input method: false when the method took it as part of a sequence (a dead key, or a
// sequence given up), which then types nothing; a finished sequence gives its character. A
// release, or any key without an input method, is looked up plainly (dead keys type nothing).
bool window_key_text(XKeyEvent& key, KeySym* sym, uint32_t* character);
