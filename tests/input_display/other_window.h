// A second top-level window on the test's display, to move the focus to (Xlib stays in its own
// file: its KeyCode would clash with the key layer's).
#pragma once
#include <string>

class OtherWindow {
 public:
  // Creates the window and waits until it is mapped.
  OtherWindow();
  ~OtherWindow();
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;

  // The window's id as xdotool takes it; empty without a display.
  std::string id() const;

 private:
  void* display_ = nullptr;
  unsigned long window_ = 0;
};
