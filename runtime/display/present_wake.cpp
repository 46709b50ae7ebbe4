// The window thread's wake-up descriptor, polled beside its X connection.
#include "display/present_wake.h"

#include "platform/wake.h"

namespace {
WakeFd& wake_fd() {
  static WakeFd fd;
  return fd;
}
}  // namespace

void present_wake() {
  wake_fd().signal();
}

bool present_wait(int connection_fd, int32_t limit_ms) {
  if (!wake_fd().wait(connection_fd, limit_ms)) return false;
  wake_fd().drain();
  return true;
}
