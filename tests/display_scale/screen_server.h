// An X server of a given screen size for one test: an Xvfb of its own on a free display
// number, which becomes DISPLAY for the test and the programs it starts.
#pragma once
#include <string>

class ScreenServer {
 public:
  ScreenServer(int width, int height);
  ~ScreenServer();
  ScreenServer(const ScreenServer&) = delete;
  ScreenServer& operator=(const ScreenServer&) = delete;
  bool ok() const { return !display_.empty(); }

 private:
  int pid_ = -1;
  std::string display_;
  std::string previous_display_;
  bool had_display_ = false;
};
