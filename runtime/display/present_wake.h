// Waking the window thread: a frame was committed, or the program asked the window for
// something (a title, a size rule, full screen, parking before the process ends).
#pragma once
#include <cstdint>

// Any thread. Cheap enough for every committed frame.
void present_wake();

// Window thread: sleeps until present_wake was called or connection_fd is readable, for at
// most limit_ms (negative: no limit). True when woken by present_wake; the wake-up is taken.
bool present_wait(int connection_fd, int32_t limit_ms);
