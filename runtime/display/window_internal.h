// Pieces of the window layer shared between its files (window thread only).
#pragma once
#include <cstdint>

// Registers display, timer, key, mouse, reshape and wheel callbacks on the current window.
void window_callbacks_register();

// Installs the wire hooks on the toolkit's connection: close requests set close_request bit 0
// and never reach the toolkit; exposures redraw; then window_input's hooks.
void window_hooks_install();

// Size hints of the current window: fixed at width x height (no resizing offered), or free.
void window_size_fixed(int32_t width, int32_t height);
void window_size_free();

// The current window becomes the owner of message boxes.
void window_owner_publish();

// How long the event loop may sleep when neither the connection nor a wake-up has anything
// for it: no limit (-1), or a few milliseconds while a reshape it asked for is awaited.
int redisplay_wait_ms();
