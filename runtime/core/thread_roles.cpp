// Thread roles and the hold handshake.
#include "core/thread_roles.h"

#include "core/run_state.h"
#include "platform/sleep.h"

namespace {
// Each thread has its own copy; a thread that never sets its role reads main.
thread_local ThreadRole role = ThreadRole::main;
}  // namespace

ThreadRole thread_role() {
  return role;
}

void thread_role_set(ThreadRole r) {
  role = r;
}

bool thread_hold_request(std::atomic<int32_t>& hold, uint32_t limit_ms) {
  int32_t expected = 0;
  hold.compare_exchange_strong(expected, 1, kRelaxed);
  // Woken so that a timer thread in its idle sleep answers without sleeping it out.
  if (&hold == &timer_thread_hold) timer_wake.signal();
  // Polls about once a millisecond; a limit of 0 checks just once.
  for (uint32_t waited = 0; waited < limit_ms; ++waited) {
    if (hold.load(std::memory_order_acquire) == 2) return true;
    platform_sleep(1);
  }
  return hold.load(std::memory_order_acquire) == 2;
}
