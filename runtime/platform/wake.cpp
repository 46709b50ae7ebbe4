// Wake words over futexes and wake descriptors over eventfd.
#include "platform/wake.h"

#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

long futex(std::atomic<uint32_t>* word, int op, uint32_t value, const timespec* limit) {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, value, limit, nullptr, 0);
}

}  // namespace

void WakeWord::signal() {
  count_.fetch_add(1, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) > 0) {
    futex(&count_, FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr);
  }
}

void WakeWord::wait(uint32_t seen, int32_t limit_ms) {
  timespec limit{limit_ms / 1000, long(limit_ms % 1000) * 1'000'000};
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  // The kernel sleeps only while the count still equals seen, so a signal between seen() and
  // here is never lost. Interruptions and spurious returns just end the wait early.
  if (count_.load(std::memory_order_seq_cst) == seen) {
    futex(&count_, FUTEX_WAIT_PRIVATE, seen, limit_ms >= 0 ? &limit : nullptr);
  }
  sleepers_.fetch_sub(1, std::memory_order_seq_cst);
}

WakeFd::WakeFd() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

void WakeFd::signal() {
  const uint64_t one = 1;
  // A full counter is still readable, so a failed write loses nothing.
  [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
}

void WakeFd::drain() {
  uint64_t value;
  [[maybe_unused]] const ssize_t n = read(fd_, &value, sizeof value);
}

bool WakeFd::wait(int other_fd, int32_t limit_ms) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {other_fd, POLLIN, 0}};
  const int n = poll(fds, other_fd >= 0 ? 2 : 1, limit_ms < 0 ? -1 : limit_ms);
  return n > 0 && (fds[0].revents & POLLIN);
}
