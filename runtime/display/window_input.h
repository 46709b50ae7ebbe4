// Keys, focus and raw mouse movement of the window, taken from the toolkit's X connection and
// handed to the key layer in the order the keys went down and came up (window thread only).
#pragma once

// Hooks on the toolkit's connection for key, focus and keyboard-state events and raw pointer
// movement; detectable auto-repeat. Once, after the window exists.
void window_input_install();

// Asks for focus and keyboard-state events on the current window (again after every new window).
void window_input_select();

// Translates what the hooks recorded since the last call: key presses and releases, the
// keyboard's state when the window gets the focus back, raw movement. Call after every round of
// the toolkit's event dispatch.
void window_input_drain();
