// Xvfb started and ended by a test.
#include "x_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "support/eventually.h"

extern char** environ;

XServer::XServer() {
  // The server picks a free display number itself and writes it to the pipe.
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"Xvfb",         "-displayfd", "3",         "-screen", "0",
                        "1280x1024x24", "-noreset",   "-nolisten", "tcp",     nullptr};
  if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
    pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  std::string number;
  char c;
  while (pid_ > 0 && read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipe_fds[0]);
  if (number.empty()) return;
  name_ = ":" + number;
  // Connectable once it has written its number; checked all the same.
  const bool up = eventually(
      [&] {
        Display* d = XOpenDisplay(name_.c_str());
        if (d) XCloseDisplay(d);
        return d != nullptr;
      },
      std::chrono::seconds(20));
  if (!up) name_.clear();
}

XServer::~XServer() {
  kill(SIGKILL);
}

void XServer::kill(int signal) {
  if (pid_ <= 0) return;
  ::kill(pid_, signal);
  int status;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}
