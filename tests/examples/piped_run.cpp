// Examples on pipes, with a limit on how long each may take.
#include "piped_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// Child side: the pipes as standard streams, no display, then the program.
[[noreturn]] void exec_child(const std::string& path, const std::vector<std::string>& args,
                             int in, int out, int err) {
  // In the child, the pipe ends become descriptors 0, 1 and 2, and DISPLAY is removed so the
  // example runs as if no display existed.
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  unsetenv("DISPLAY");
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  // execv returns only when it fails; _exit ends the child without running the parent's exit
  // handlers or flushing copied stdio buffers.
  _exit(127);
}

// A normal exit gives its own code, and death by signal n gives 128 + n, so SIGKILL (9) gives 137.
int exit_status(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits for pid until the deadline; kills it then. Its status, -1 when it had to be killed.
int wait_until(int pid, Clock::time_point deadline) {
  int status = 0;
  // WNOHANG returns 0 while the child still runs, so the loop polls every 2 ms until the child
  // ends or the deadline passes.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The blocking wait after the kill reaps the child so no zombie stays behind.
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(2000);
  }
  return exit_status(status);
}

// Appends what fd has within ms milliseconds; false at its end.
bool read_some(int fd, std::string* to, int ms) {
  pollfd p{fd, POLLIN, 0};
  // A poll that times out or fails counts as still open with nothing read; only a read of 0 bytes
  // (end) or an error reports the end.
  if (poll(&p, 1, ms) <= 0) return true;
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  to->append(buffer, size_t(n));
  return true;
}

}  // namespace

PipedRun run_piped(const std::string& path, const std::vector<std::string>& args,
                   const std::string& input, int limit_s) {
  int in[2], out[2], err[2];
  PipedRun r;
  // If a pipe cannot be made, the result keeps status -1 and empty output.
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return r;
  const pid_t pid = fork();
  if (pid == 0) exec_child(path, args, in[0], out[1], err[1]);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // With SIGPIPE ignored, writing to a child that exited without reading gives a failed write,
  // recorded as "short write", and does not kill the test process.
  signal(SIGPIPE, SIG_IGN);
  if (write(in[1], input.data(), input.size()) != ssize_t(input.size())) r.err = "short write";
  // Closing the write end lets the child see the end of its input.
  close(in[1]);
  const auto deadline = Clock::now() + std::chrono::seconds(limit_s);
  bool out_open = true;
  bool err_open = true;
  // Output and error are read in turns, each polled for at most 5 ms, until both reach their end
  // or the deadline passes.
  while ((out_open || err_open) && Clock::now() < deadline) {
    if (out_open) out_open = read_some(out[0], &r.out, 5);
    if (err_open) err_open = read_some(err[0], &r.err, 5);
  }
  close(out[0]);
  close(err[0]);
  // The same deadline bounds the wait, so a child still running then is killed and reported as -1.
  r.status = wait_until(pid, deadline);
  return r;
}

// Standard output and standard error share one pipe, and standard input reads from /dev/null.
PipedProcess::PipedProcess(const std::string& path, const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return;
  const int null_in = open("/dev/null", O_RDONLY);
  pid_ = fork();
  if (pid_ == 0) exec_child(path, args, null_in, out[1], out[1]);
  close(null_in);
  close(out[1]);
  out_fd_ = out[0];
}

PipedProcess::~PipedProcess() {
  // pid_ is still positive only if finish was not called, so an unfinished process is killed and
  // reaped here.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_fd_ >= 0) close(out_fd_);
}

bool PipedProcess::read_until(const std::string& text, int limit_s) {
  const auto deadline = Clock::now() + std::chrono::seconds(limit_s);
  // The whole of out_ gathered so far is searched again after each read, so text split across two
  // reads is still found.
  while (out_.find(text) == std::string::npos) {
    if (Clock::now() > deadline || !read_some(out_fd_, &out_, 10)) return false;
  }
  return true;
}

int PipedProcess::finish(int limit_s) {
  const auto deadline = Clock::now() + std::chrono::seconds(limit_s);
  while (Clock::now() < deadline && read_some(out_fd_, &out_, 10)) {
  }
  const int status = wait_until(pid_, deadline);
  // Marked as reaped so the destructor does not kill or wait for it a second time.
  pid_ = -1;
  return status;
}
