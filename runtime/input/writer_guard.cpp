// The keyboard layer's writer guard.
#include "input/writer_guard.h"

#include <atomic>

#include "platform/sleep.h"

namespace {

std::atomic_flag writer_busy = ATOMIC_FLAG_INIT;
thread_local int writer_depth = 0;

}  // namespace

KeyboardWriterGuard::KeyboardWriterGuard() {
  // Only the outermost guard on a thread spins for the flag, so guarded functions can call one
  // another, as on_native_pause_key calls on_native_key.
  if (writer_depth++ > 0) return;
  while (writer_busy.test_and_set(std::memory_order_acquire)) platform_sleep(0);
}

KeyboardWriterGuard::~KeyboardWriterGuard() {
  // The flag is released only when the outermost guard on the thread ends.
  if (--writer_depth == 0) writer_busy.clear(std::memory_order_release);
}
