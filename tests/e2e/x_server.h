// An X server of a test's own (Xvfb on a free display number), for tests that change the
// server's keyboard layout or kill the server under the program.
#pragma once
#include <string>

class XServer {
 public:
  // Starts Xvfb (1280 x 1024 x 24, no reset when the last client leaves) and waits until it
  // takes connections; ok() is false when it could not be started.
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const { return pid_ > 0 && !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"
  // Ends the server with the signal and waits until it is gone.
  void kill(int signal);

 private:
  int pid_ = -1;
  std::string name_;
};
