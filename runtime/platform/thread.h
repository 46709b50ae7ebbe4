// Detached worker threads.
#pragma once

// Starts fn on a new detached thread with the default stack size.
void platform_thread_start(void (*fn)());
