// Running an example with its standard input, output and error on pipes.
#pragma once
#include <string>
#include <vector>

struct PipedRun {
  int status = -1;  // exit status, 128 + n after signal n, -1 when it did not end in time
  std::string out;
  std::string err;
};

// Runs path with args, without a display, feeding input; kills it after limit_s seconds.
PipedRun run_piped(const std::string& path, const std::vector<std::string>& args,
                   const std::string& input, int limit_s = 20);

// A started process whose standard output is read as it comes.
class PipedProcess {
 public:
  PipedProcess(const std::string& path, const std::vector<std::string>& args);
  ~PipedProcess();
  PipedProcess(const PipedProcess&) = delete;
  PipedProcess& operator=(const PipedProcess&) = delete;
  // Reads standard output until it holds text (true), or limit_s seconds pass or it ends.
  bool read_until(const std::string& text, int limit_s = 20);
  // Reads the rest of standard output and waits for the end: the exit status, -1 on time-out.
  int finish(int limit_s = 20);
  const std::string& out() const { return out_; }

 private:
  int pid_ = -1;
  int out_fd_ = -1;
  std::string out_;
};
