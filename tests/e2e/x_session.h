// End-to-end helpers: starting the real executables, and looking at their windows through a
// connection of our own to the X display.
#pragma once
#include <X11/Xlib.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/eventually.h"

// A started executable; killed when the test lets go of it before it ended.
class Process {
 public:
  Process(const std::string& path, const std::vector<std::string>& args);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The exit status once the process ended within the limit; nothing if it still runs.
  std::optional<int> wait_exit(std::chrono::milliseconds limit);
  bool running();
  int pid() const { return pid_; }
  // The signal that killed the process, 0 when it ended by itself (or still runs).
  int killed_by() const { return killed_by_; }

 private:
  int pid_ = -1;
  std::optional<int> status_;
  int killed_by_ = 0;
};

class XSession {
 public:
  XSession();
  ~XSession();
  bool ok() const { return dpy_ != nullptr; }

  // The first top-level window with this exact title, waiting up to the limit; 0 if none.
  Window find(const std::string& title, std::chrono::milliseconds limit);
  bool exists(Window window);
  std::string title(Window window);
  // Client size; 0 x 0 when the window is gone.
  std::pair<int, int> size(Window window);
  // The smallest and largest sizes the window offers to a window manager (0 when not set).
  struct SizeLimits {
    int min_width = 0, min_height = 0, max_width = 0, max_height = 0;
  };
  SizeLimits size_limits(Window window);
  void move_to_origin(Window window);
  // Resizes the window as a user dragging its edge would.
  void resize(Window window, int width, int height);
  // The window's pixels as 0xRRGGBB, rows top first; empty when they cannot be read.
  std::vector<uint32_t> pixels(Window window);
  // The close button: WM_DELETE_WINDOW as a window manager sends it.
  void send_close(Window window);
  // Focuses the window and types keys with xdotool (real key events).
  bool type_keys(Window window, const std::string& keys);
  // A property of 32-bit values (CARDINAL), empty when the window has none.
  std::vector<long> cardinals(Window window, const char* property);
  Display* display() const { return dpy_; }

 private:
  Display* dpy_ = nullptr;
};
