// One process-wide X error handler that ignores errors on our own desktop connections.
#include "platform/desktop_x11_errors.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

namespace {

// At most four connections are quiet at once. A fifth is never registered, and its errors still
// reach the earlier handler.
constexpr int kQuietMax = 4;
std::atomic<Display*> quiet[kQuietMax];
XErrorHandler previous = nullptr;

int on_error(Display* display, XErrorEvent* event) {
  for (auto& d : quiet) {
    // Returning 0 drops the error for a registered connection.
    if (d.load(std::memory_order_acquire) == display) return 0;
  }
  return previous != nullptr ? previous(display, event) : 0;
}

}  // namespace

void x11_errors_quiet(Display* display) {
  static std::once_flag installed;
  // The handler is installed once per process, and the handler it replaces is kept for chaining.
  std::call_once(installed, [] { previous = XSetErrorHandler(on_error); });
  for (auto& d : quiet) {
    Display* expected = nullptr;
    // This claims the first empty slot, and does nothing when all four are taken.
    if (d.compare_exchange_strong(expected, display, std::memory_order_acq_rel)) return;
  }
}

void x11_errors_loud(Display* display) {
  for (auto& d : quiet) {
    Display* expected = display;
    // Only the first slot holding this display is cleared.
    if (d.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel)) return;
  }
}
