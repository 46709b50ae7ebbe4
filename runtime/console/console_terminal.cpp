// Standard output and input of the process, through POSIX calls.
#include "console/console_terminal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// -1 means no override, so the process's standard descriptors are used.
std::atomic<int> out_override{-1};
std::atomic<int> in_override{-1};

// Does nothing, so SIGPIPE no longer ends the process; a write to a closed pipe then fails with an
// error, and terminal_write returns false.
void on_sigpipe(int) {}

// The key mode is saved as raw bytes in saved_, so termios must fit in 64 bytes.
static_assert(sizeof(termios) <= 64, "the saved terminal mode must fit");

}  // namespace

int terminal_out_fd() {
  const int fd = out_override.load(std::memory_order_relaxed);
  return fd >= 0 ? fd : STDOUT_FILENO;
}

int terminal_in_fd() {
  const int fd = in_override.load(std::memory_order_relaxed);
  return fd >= 0 ? fd : STDIN_FILENO;
}

void terminal_fds_set_for_test(int out_fd, int in_fd) {
  out_override.store(out_fd, std::memory_order_relaxed);
  in_override.store(in_fd, std::memory_order_relaxed);
}

bool terminal_is_tty(int fd) {
  return isatty(fd) == 1;
}

void terminal_sigpipe_guard() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0) return;
  // Only the default action is replaced; a handler or an ignore set elsewhere is kept.
  if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) return;
  struct sigaction quiet {};
  quiet.sa_handler = on_sigpipe;
  sigemptyset(&quiet.sa_mask);
  quiet.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &quiet, nullptr);
}

bool terminal_write(int fd, const void* data, size_t length) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (length > 0) {
    const ssize_t n = write(fd, p, length);
    if (n < 0) {
      // An interrupted write is tried again, and a partial write goes on from where it stopped.
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // A non-blocking descriptor someone handed us: wait until it takes more.
        pollfd pfd{fd, POLLOUT, 0};
        // Waits up to a second for room; a time-out just leads to another write attempt.
        if (poll(&pfd, 1, 1000) < 0 && errno != EINTR) return false;
        continue;
      }
      return false;
    }
    p += n;
    length -= size_t(n);
  }
  return true;
}

TerminalWait terminal_wait_input(int fd, int32_t limit_ms) {
  pollfd pfd{fd, POLLIN, 0};
  const int r = poll(&pfd, 1, limit_ms);
  if (r == 0) return TerminalWait::timeout;
  // An interrupted poll counts as a time-out, so the caller loops and runs its checks.
  if (r < 0) return errno == EINTR ? TerminalWait::timeout : TerminalWait::closed;
  // A hang-up with data still buffered reads the data first; the read then meets the end.
  if (pfd.revents & (POLLIN | POLLHUP)) return TerminalWait::ready;
  return TerminalWait::closed;  // POLLNVAL: no such descriptor; POLLERR
}

int64_t terminal_read(int fd, void* buffer, size_t length) {
  for (;;) {
    const ssize_t n = read(fd, buffer, length);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    // -2 means a non-blocking descriptor with nothing to read, -1 an error, and 0 the end of
    // input.
    if (errno == EAGAIN) return -2;
    return -1;
  }
}

TerminalKeyMode::TerminalKeyMode(int fd) : fd_(fd) {
  termios mode;
  if (!terminal_is_tty(fd) || tcgetattr(fd, &mode) != 0) return;
  std::memcpy(saved_, &mode, sizeof mode);
  // Without ICANON each key is delivered at once, with no wait for Enter, and without ECHO it is
  // not shown; VMIN 1 with VTIME 0 makes a read wait for one byte.
  mode.c_lflag &= ~tcflag_t(ICANON | ECHO);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  // TCSAFLUSH drops input that is already waiting. active_ is set only on success, so the
  // destructor restores only a mode that was changed.
  if (tcsetattr(fd, TCSAFLUSH, &mode) == 0) active_ = true;
}

TerminalKeyMode::~TerminalKeyMode() {
  if (!active_) return;
  termios mode;
  std::memcpy(&mode, saved_, sizeof mode);
  tcsetattr(fd_, TCSANOW, &mode);
}

int terminal_open_controlling() {
  // Returns -1 when the process has no controlling terminal; O_NOCTTY keeps the open from
  // acquiring one.
  return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

void terminal_close(int fd) {
  // A negative descriptor, such as a failed open's result, is ignored.
  if (fd >= 0) close(fd);
}
