// Real key presses, sent with xdotool to the real window, read back by the program thread.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/conv_memory.h"
#include "core/events.h"
#include "core/run_state.h"
#include "core/runtime_main.h"
#include "input/key_ring.h"
#include "platform/sleep.h"
#include "strings/string_store.h"

namespace {

int report_fd = -1;

void report(const std::string& line) {
  const std::string text = line + "\n";
  if (write(report_fd, text.data(), text.size()) < 0) _exit(3);
}

// The program logic of the child process: reports every key-hit value ("H value") and every
// ring entry with the length read_key gave it ("R character scan length").
void report_keys() {
  report("READY");
  for (;;) {
    const uint32_t mark = temp_mark();
    for (int32_t v; (v = next_key_hit()) != 0;) report("H " + std::to_string(v));
    const uint16_t head = key_ring_head();
    if (head != key_ring_tail()) {
      const int character = ConvMemory[0x400 + head], scan = ConvMemory[0x401 + head];
      const StringDesc* key = read_key();
      report("R " + std::to_string(character) + " " + std::to_string(scan) + " " +
             std::to_string(key->length));
    }
    release_temps(mark, 0);
    if (attention_pending.load(kRelaxed)) check_statement(0);
    platform_sleep(1);
  }
}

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

using Hits = std::vector<int32_t>;
struct RingKey {
  int character, scan, length;
  bool operator==(const RingKey&) const = default;
};
using Ring = std::vector<RingKey>;

void PrintTo(const RingKey& k, std::ostream* os) {
  *os << "(" << k.character << "," << k.scan << " len " << k.length << ")";
}

// A child process running the runtime with report_keys as its program, and its window.
class WindowKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs an X display";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      close(fds[0]);
      report_fd = fds[1];
      static char name[] = "input_display";
      static char* argv[] = {name, nullptr};
      runtime_main(1, argv, report_keys);
      _exit(4);
    }
    close(fds[1]);
    reader_ = fds[0];
    ASSERT_TRUE(wait_for_line("READY"));
    window_ = command_output("timeout 60 xdotool search --sync --onlyvisible --name '^Untitled$'");
    ASSERT_FALSE(window_.empty());
    window_ = window_.substr(0, window_.find('\n'));
    xdotool("windowmove " + window_ + " 0 0");
    xdotool("windowfocus --sync " + window_);
  }

  void TearDown() override {
    if (child_ <= 0) return;
    // Break (Ctrl+Pause) ends the run; the process then exits with status 0.
    xdotool("key ctrl+Pause");
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(child_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child_, SIGKILL);
        waitpid(child_, &status, 0);
        ADD_FAILURE() << "Break did not end the run";
        break;
      }
      platform_sleep(10);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(reader_);
  }

  static void xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
  }

  // Reads the child's reports until the key-hit and ring counts are reached.
  void collect(size_t hit_count, size_t ring_count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((hits_.size() < hit_count || ring_.size() < ring_count) &&
           std::chrono::steady_clock::now() < deadline) {
      std::string line;
      if (!read_line(&line)) continue;
      if (line[0] == 'H') hits_.push_back(std::stoi(line.substr(2)));
      if (line[0] == 'R') {
        RingKey k{};
        std::sscanf(line.c_str(), "R %d %d %d", &k.character, &k.scan, &k.length);
        ring_.push_back(k);
      }
    }
  }

  bool wait_for_line(const std::string& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string line;
    while (std::chrono::steady_clock::now() < deadline)
      if (read_line(&line) && line == wanted) return true;
    return false;
  }

  // One line, or false after a short wait without one.
  bool read_line(std::string* line) {
    for (;;) {
      const size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        *line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return true;
      }
      pollfd p{reader_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) return false;
      char buffer[512];
      const ssize_t n = read(reader_, buffer, sizeof buffer);
      if (n <= 0) return false;
      pending_.append(buffer, size_t(n));
    }
  }

  pid_t child_ = -1;
  int reader_ = -1;
  std::string window_;
  std::string pending_;
  Hits hits_;
  Ring ring_;
};

TEST_F(WindowKeysTest, KeysArriveWithTheirCodes) {
  xdotool("key --delay 30 a b Return BackSpace Up Left F1");
  collect(14, 7);
  EXPECT_EQ(hits_, (Hits{97, -97, 98, -98, 13, -13, 8, -8, 0x4800, -0x4800, 0x4B00, -0x4B00, 0x3B00,
                         -0x3B00}));
  EXPECT_EQ(ring_, (Ring{{0x61, 0x1E, 1},
                         {0x62, 0x30, 1},
                         {0x0D, 0x1C, 1},
                         {0x08, 0x0E, 1},
                         {0x00, 0x48, 2},
                         {0x00, 0x4B, 2},
                         {0x00, 0x3B, 2}}));
}

TEST_F(WindowKeysTest, ShiftTabAndCtrlC) {
  // Modifiers held around the key, as a typist holds them.
  xdotool("keydown shift key --delay 30 Tab keyup shift keydown ctrl key --delay 30 c keyup ctrl");
  collect(8, 2);
  EXPECT_EQ(hits_, (Hits{100304, 9, -9, -100304, 100306, 99, -99, -100306}));
  EXPECT_EQ(ring_, (Ring{{0x00, 0x0F, 2}, {0x03, 0x2E, 1}}));
}

TEST_F(WindowKeysTest, TabReleasedAfterShiftIsReleasedOnce) {
  xdotool("keydown shift keydown Tab keyup shift keyup Tab key --delay 30 a");
  collect(6, 2);
  EXPECT_EQ(hits_, (Hits{100304, 9, -100304, -9, 97, -97}));
  EXPECT_EQ(ring_, (Ring{{0x00, 0x0F, 2}, {0x61, 0x1E, 1}}));
}

TEST_F(WindowKeysTest, PauseThenAKey) {
  xdotool("key --delay 30 Pause x y");
  collect(4, 1);
  // The key after Pause only ends the pause; its release and the releases still show.
  EXPECT_EQ(hits_, (Hits{-100019, -120, 121, -121}));
  EXPECT_EQ(ring_, (Ring{{0x79, 0x15, 1}}));
}

TEST_F(WindowKeysTest, CapsLockFollowsTheSystemToggle) {
  xdotool("key Caps_Lock");
  collect(1, 0);
  xdotool("key Caps_Lock");
  collect(2, 0);
  EXPECT_EQ(hits_, (Hits{100301, -100301}));
}

}  // namespace
