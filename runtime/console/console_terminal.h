// The process's terminal as file descriptors: standard output written whole, standard input
// waited on with a time limit, and one key read without waiting for Enter. The console layer's
// only system calls.
#pragma once
#include <cstddef>
#include <cstdint>

// Descriptors the console writes to and reads from: 1 and 0, or what a test set.
int terminal_out_fd();
int terminal_in_fd();
// Test seam: other descriptors in place of standard output and input; -1 restores each.
void terminal_fds_set_for_test(int out_fd, int in_fd);

bool terminal_is_tty(int fd);

// A closed pipe or socket makes writes fail with EPIPE instead of ending the process. Children
// started later still get the default action (a handler, unlike an ignored signal, is not
// inherited). A disposition someone else chose is kept.
void terminal_sigpipe_guard();

// Writes every byte, retrying short writes. False when the output is gone (closed pipe, closed
// descriptor, device error).
bool terminal_write(int fd, const void* data, size_t length);

enum class TerminalWait { ready, timeout, closed };
// Waits at most limit_ms for input (or its end) on fd.
TerminalWait terminal_wait_input(int fd, int32_t limit_ms);
// Reads what is there: the count, 0 at the end of the input, -1 after an error, -2 when a
// non-blocking descriptor has nothing yet.
int64_t terminal_read(int fd, void* buffer, size_t length);

// Keys without Enter and without echo while it lives (a terminal only); the earlier mode comes
// back when it ends. Keys typed before it began are dropped.
class TerminalKeyMode {
 public:
  explicit TerminalKeyMode(int fd);
  ~TerminalKeyMode();
  TerminalKeyMode(const TerminalKeyMode&) = delete;
  TerminalKeyMode& operator=(const TerminalKeyMode&) = delete;
  bool active() const { return active_; }

 private:
  int fd_;
  bool active_ = false;
  unsigned char saved_[64];
};

// Opens the controlling terminal for a question outside standard input and output; -1 when
// the process has none.
int terminal_open_controlling();
void terminal_close(int fd);
