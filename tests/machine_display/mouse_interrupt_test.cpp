// The mouse interrupt read by a program in the real window, after real pointer moves and clicks
// sent with xdotool.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/events.h"
#include "core/run_state.h"
#include "machine/machine.h"
#include "platform/sleep.h"
#include "process/runtime_main.h"
#include "screen/screen_mode.h"

namespace {

// The child writes its report lines to this pipe end. In the parent it stays -1.
int report_fd = -1;

void report(const std::string& line) {
  const std::string text = line + "\n";
  // A failed write exits with code 3, since the child has no other way to report. _exit skips the
  // atexit handlers and stdio flushing.
  if (write(report_fd, text.data(), text.size()) < 0) _exit(3);
}

RegisterBlock mouse(int16_t ax, int16_t bx = 0) {
  RegisterBlock in{}, out{};
  in.ax = ax;
  in.bx = bx;
  call_interrupt(0x33, &in, &out);
  return out;
}

// The program of the child process: a mode 12 screen, the mouse driver reset, then every change
// of position, buttons or left presses reported as "P x y buttons presses".
void report_mouse() {
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  const RegisterBlock reset = mouse(0);
  // ax is printed as unsigned, so a reset result of -1 reads 65535, which is the text SetUp waits
  // for.
  report("RESET " + std::to_string(uint16_t(reset.ax)) + " " + std::to_string(reset.bx));
  std::string last;
  int presses = 0;
  for (;;) {
    const RegisterBlock s = mouse(3);
    // With bx 0, function 5 gives the left presses since its last call and then starts the count
    // again, so adding each result gives a running total.
    presses += mouse(5, 0).bx;
    const std::string line = "P " + std::to_string(s.cx) + " " + std::to_string(s.dx) + " " +
                             std::to_string(s.bx) + " " + std::to_string(presses);
    // Only changed lines are sent, so the parent sees one line for each change and not one every 5
    // ms.
    if (line != last) report(line);
    last = line;
    // The loop has no exit of its own; the Break that TearDown sends reaches the run through this
    // check.
    if (attention_pending.load(kRelaxed)) check_statement(0);
    platform_sleep(5);
  }
}

// popen's output is read to the end and trailing newlines and spaces are cut off; a failed popen
// gives an empty string.
std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

class MouseInterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs an X display";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The child never goes back to the test framework: it runs the runtime with report_mouse, and
    // if runtime_main returns it exits with code 4.
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      close(fds[0]);
      report_fd = fds[1];
      static char name[] = "machine_display";
      static char* argv[] = {name, nullptr};
      runtime_main(1, argv, report_mouse);
      _exit(4);
    }
    // With the write end closed in the parent, read gives 0 once the child has gone, and wait_for
    // then returns false.
    close(fds[1]);
    reader_ = fds[0];
    // Waiting for the reset report means the driver is ready before any pointer move is sent.
    ASSERT_TRUE(wait_for([](const std::string& l) { return l == "RESET 65535 3"; }));
    window_ = command_output("timeout 60 xdotool search --sync --onlyvisible --name '^Untitled$'");
    ASSERT_FALSE(window_.empty());
    // If several windows match the search, only the first ID is used.
    window_ = window_.substr(0, window_.find('\n'));
    xdotool("windowmove --sync " + window_ + " 0 0");
    // The first frame sizes the window to the mode 12 page.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Window coordinates match mode 12 page pixels only once the window is exactly 640 by 480, so
    // the moves at 100,50 and 517,333 can be checked as page positions.
    while (command_output("xdotool getwindowgeometry --shell " + window_ +
                          " | grep -E 'WIDTH|HEIGHT'") != "WIDTH=640\nHEIGHT=480") {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline)
          << "the window never took the page's size";
      platform_sleep(20);
    }
  }

  void TearDown() override {
    // child_ is still -1 here if fork failed, so there is no child to stop.
    if (child_ <= 0) return;
    // The window needs the focus, or the Break key would go to another window.
    xdotool("windowfocus --sync " + window_);
    xdotool("key ctrl+Pause");
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // WNOHANG checks without blocking; after 60 s the child is killed, and the blocking waitpid
    // then reaps it.
    while (waitpid(child_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child_, SIGKILL);
        waitpid(child_, &status, 0);
        ADD_FAILURE() << "Break did not end the run";
        break;
      }
      platform_sleep(10);
    }
    close(reader_);
  }

  static void xdotool(const std::string& args) {
    // A failed ASSERT here only returns from this helper, so the test goes on.
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
  }

  // Reads reports until one satisfies the condition; false after the limit.
  template <typename Condition>
  bool wait_for(Condition wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      // Lines are collected in pending_ because one read can carry several lines or part of one.
      const size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        last_ = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        // Lines that do not match are dropped, and last_ keeps the newest one for the failure
        // message.
        if (wanted(last_)) return true;
        continue;
      }
      pollfd p{reader_, POLLIN, 0};
      // The 100 ms poll lets the deadline be checked even while no reports arrive; a timeout or a
      // poll error just goes round again.
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[512];
      const ssize_t n = read(reader_, buffer, sizeof buffer);
      // A read of 0 or less means the child has closed the pipe or the read failed, so no more
      // reports can come.
      if (n <= 0) return false;
      pending_.append(buffer, size_t(n));
    }
    return false;
  }
  bool position_is(const std::string& wanted) {
    return wait_for([&](const std::string& l) { return l == wanted; });
  }

  pid_t child_ = -1;
  int reader_ = -1;
  std::string window_, pending_, last_;
};

TEST_F(MouseInterruptTest, ReadsThePointerMovedInTheWindow) {
  xdotool("mousemove --window " + window_ + " 100 50");
  EXPECT_TRUE(position_is("P 100 50 0 0")) << "last report: " << last_;
  xdotool("mousemove --window " + window_ + " 517 333");
  EXPECT_TRUE(position_is("P 517 333 0 0")) << "last report: " << last_;
  // A click: the left button goes down and up once, counted as one press.
  xdotool("mousedown 1");
  // "1 1" is button state 1 with the left button down, and a total of one left press.
  EXPECT_TRUE(position_is("P 517 333 1 1")) << "last report: " << last_;
  xdotool("mouseup 1");
  // The press total stays 1 after the release, because only presses are counted.
  EXPECT_TRUE(position_is("P 517 333 0 1")) << "last report: " << last_;
}

}  // namespace
