// Start-up of the keyboard and mouse, and the lock keys kept in step with the system.
#pragma once

// Start-up, after ConvMemory is zeroed: the data port shows 0x81; the held keys are seeded
// from the operating system's lock and modifier keys and the flag bytes built; the key-hit
// queue and the key ring are emptied; the mouse queue gets its first record.
void input_init();

// Frame thread: brings Scroll Lock, Caps Lock and Num Lock in line with the system's toggles.
void lock_keys_sync();
