// The keys held down, and the BIOS keyboard flag bytes rebuilt from them.
#pragma once
#include <cstdint>

#include "input/key_codes.h"

// Stores a native key number with the next key that becomes held; the supply is then used up.
void key_supply_native(int32_t native);

// Adds the code to the held keys (no code is held twice); removes it.
void hold_key(KeyCode code);
void unhold_key(KeyCode code);

// 1 when the code, or its keypad equivalent, is held; else 0.
int32_t key_held(KeyCode code);

// Native number stored with a held code, 0 when none or not held.
int32_t held_key_native(KeyCode code);

// Number of codes held.
int32_t held_key_count();

// Recomputes the three flag bytes at 0x417, 0x418 and 0x496 from the held keys.
void refresh_keyboard_flags();

// Empties the held keys and the native supply (start-up).
void held_keys_reset();

// Held-modifier tests of the key translation.
bool shift_held();
bool ctrl_held();
bool alt_held();
