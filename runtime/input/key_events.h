// Key presses and releases: held keys, pause and break, key events and soft keys, the key-hit
// queue, BIOS key codes in the key ring, the keyboard flags and the data port.
#pragma once
#include "input/key_codes.h"

// A key press (auto-repeats press again). Runs on the window thread, and on the frame thread
// for the lock keys; ends a running sleep.
void key_down(KeyCode code);

// A key release.
void key_up(KeyCode code);

// A key found down in the operating system's state rather than pressed now (start-up, the
// window getting the focus back): as key_down, except that it never pauses or breaks the run.
void key_down_from_state(KeyCode code);

// Empties the list of swallowed keys and ends any soft-key typing (start-up).
void key_events_reset();
