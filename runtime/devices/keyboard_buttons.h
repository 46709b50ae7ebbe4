// The keyboard as a device: its buttons are the scan codes 1-88 of the PC keyboard.
#pragma once
#include <cstdint>

// Builds the map from scan codes to the key codes the key layer holds (start-up).
void keyboard_buttons_init();

// True while a key with this scan code is held, whatever character Shift or Caps Lock gave it.
bool keyboard_button_down(int32_t scan);
