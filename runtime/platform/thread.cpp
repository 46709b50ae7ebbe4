// Detached worker threads on std::thread.
#include "platform/thread.h"

#include <thread>

void platform_thread_start(void (*fn)()) { std::thread(fn).detach(); }
