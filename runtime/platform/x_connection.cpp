// The X I/O error handler: a lost display ends the process once, from whichever thread saw it.
#include "platform/x_connection.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstring>

#include "platform/exit.h"
#include "platform/sleep.h"

namespace {

struct Survivable {
  std::atomic<Display*> display{nullptr};
  std::atomic<std::atomic<bool>*> lost{nullptr};
};
constexpr int kSurvivable = 4;
Survivable survivable[kSurvivable];
std::atomic<int> survivable_count{0};
std::atomic<bool> ending{false};
std::atomic<void (*)()> flush_before_end{nullptr};

// Runs on the thread whose Xlib call found the connection gone, perhaps while another thread
// is inside the toolkit or the GL library on another connection: it makes no Xlib call and
// takes no lock.
int on_io_error(Display* display) {
  for (Survivable& s : survivable) {
    if (s.display.load(std::memory_order_acquire) == display) {
      if (std::atomic<bool>* lost = s.lost.load(std::memory_order_relaxed)) lost->store(true);
      // Xlib then calls the connection's exit handler, which returns.
      return 0;
    }
  }
  if (!ending.exchange(true)) {
    if (void (*flush)() = flush_before_end.load(std::memory_order_acquire)) flush();
    static const char kMessage[] = ": the connection to the X display was lost\n";
    const char* name = program_invocation_short_name;
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, name, std::strlen(name));
    n = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    _exit(kExitDisplayLost);
  }
  platform_sleep_forever();
}

void survive(Display*, void*) {}

}  // namespace

void platform_x_lost_flush_set(void (*flush)()) {
  flush_before_end.store(flush, std::memory_order_release);
}

void platform_x_connection_guard() {
  XSetIOErrorHandler(on_io_error);
}

void platform_x_connection_survivable(_XDisplay* display, std::atomic<bool>* lost) {
  if (!display) return;
  const int slot = survivable_count.fetch_add(1, std::memory_order_relaxed);
  if (slot >= kSurvivable) return;
  survivable[slot].lost.store(lost, std::memory_order_relaxed);
  survivable[slot].display.store(display, std::memory_order_release);
  XSetIOErrorExitHandler(display, survive, nullptr);
}
