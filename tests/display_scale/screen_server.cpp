// Xvfb servers for the scaled-window tests.
#include "screen_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "support/eventually.h"

extern char** environ;

// Remembers any current DISPLAY for the destructor to restore, starts Xvfb, reads the display
// number it writes to a pipe, sets DISPLAY to it and waits until a client can connect; display_ is
// set only after a connection succeeds, so ok() is false on every earlier failure.
ScreenServer::ScreenServer(int width, int height) {
  if (const char* d = std::getenv("DISPLAY")) {
    had_display_ = true;
    previous_display_ = d;
  }
  int fds[2];
  // Returning here leaves pid_ at -1 and display_ empty.
  if (pipe(fds) != 0) return;
  // The server picks a free display number itself and writes it to the descriptor.
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args = {"Xvfb", "-displayfd", fd,          "-screen", "0",
                                   screen, "-noreset",   "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end lets read return 0 if the server exits without writing a
  // number, ending the loop.
  close(fds[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(fds[0]);
    return;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    // The 100 ms poll timeout rechecks the 30-second deadline.
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    // The number ends at a newline; end of file or an error also stops the read.
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return;
  const std::string display = ":" + number;
  setenv("DISPLAY", display.c_str(), 1);
  // Connections are retried, since the server may not accept them at once.
  if (eventually([&] {
        Display* dpy = XOpenDisplay(display.c_str());
        if (dpy) XCloseDisplay(dpy);
        return dpy != nullptr;
      })) {
    display_ = display;
  }
}

ScreenServer::~ScreenServer() {
  // pid_ is -1 when the spawn failed, so no process is signalled.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
  }
  if (had_display_) {
    setenv("DISPLAY", previous_display_.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}
