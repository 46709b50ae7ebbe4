// Sleeping until another thread has something for the sleeper: a wake word (futex) for the
// worker threads, and a wake descriptor the window thread polls beside its X connection.
#pragma once
#include <atomic>
#include <cstdint>

// A count that sleepers watch. The usual shape of a wait:
//   const uint32_t seen = word.seen();
//   if (condition holds) ...;     // tested after seen(), so no signal is lost
//   word.wait(seen, limit_ms);
class WakeWord {
 public:
  uint32_t seen() const { return count_.load(std::memory_order_seq_cst); }
  // Wakes every sleeper. Safe from any thread and from a signal handler.
  void signal();
  // Sleeps until a signal after seen, or limit_ms of real time have passed (negative: no
  // limit). Returns at once when a signal came after seen.
  void wait(uint32_t seen, int32_t limit_ms);

 private:
  std::atomic<uint32_t> count_{0};
  std::atomic<int32_t> sleepers_{0};
};

// A non-blocking event descriptor: readable after signal() until drain().
class WakeFd {
 public:
  WakeFd();
  int fd() const { return fd_; }
  void signal();
  void drain();
  // Waits until the descriptor (or other_fd, when not negative) is readable, for at most
  // limit_ms (negative: no limit). True when this descriptor is readable.
  bool wait(int other_fd, int32_t limit_ms);

 private:
  int fd_;
};
