// Ending the run on SIGTERM, SIGHUP and SIGINT, the way the close button does.
#include "process/end_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "core/run_state.h"

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
std::atomic<int> received{0};

// Only async-signal-safe work: atomics, the frame thread's futex wake, _exit.
void on_end_signal(int number) {
  const int saved_errno = errno;
  int expected = 0;
  if (shutting_down.load(std::memory_order_relaxed) != 0 ||
      !received.compare_exchange_strong(expected, number)) {
    _exit(128 + number);
  }
  frame_wake.signal();
  errno = saved_errno;
}

}  // namespace

void end_signals_install() {
  struct sigaction action {};
  action.sa_handler = on_end_signal;
  sigemptyset(&action.sa_mask);
  for (int number : kEndSignals) sigaddset(&action.sa_mask, number);
  // Interrupted system calls of the program's file and network operations resume.
  action.sa_flags = SA_RESTART;
  for (int number : kEndSignals) sigaction(number, &action, nullptr);
}

bool end_signal_received() {
  return received.load(std::memory_order_relaxed) != 0;
}

int end_signal_status() {
  const int number = received.load(std::memory_order_relaxed);
  return number != 0 ? 128 + number : 0;
}
