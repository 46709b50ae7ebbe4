// Real key presses, sent with xdotool to the real window, read back by the program thread.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/conv_memory.h"
#include "core/events.h"
#include "core/run_state.h"
#include "input/held_keys.h"
#include "input/key_ring.h"
#include "input/mouse.h"
#include "input_display/other_window.h"
#include "platform/sleep.h"
#include "process/runtime_main.h"
#include "strings/string_store.h"

namespace {

int report_fd = -1;

void report(const std::string& line) {
  const std::string text = line + "\n";
  if (write(report_fd, text.data(), text.size()) < 0) _exit(3);
}

uint8_t flag_byte(uint32_t address) {
  return std::atomic_ref<uint8_t>(ConvMemory[address]).load(std::memory_order_relaxed);
}

std::string key_state() {
  return std::to_string(flag_byte(0x417)) + " " + std::to_string(flag_byte(0x418)) + " " +
         std::to_string(flag_byte(0x496)) + " " + std::to_string(held_key_count());
}

// The program logic of the child process: reports every key-hit value ("H value"), every ring
// entry with the length read_key gave it and the key state read after it ("R character scan
// length state"), every change of the key state ("F state"), and every mouse message with
// movement ("M dx dy"). The key state is the flag bytes 0x417, 0x418, 0x496 and the number of
// held codes.
void report_keys() {
  std::string last_state;
  for (;;) {
    const std::string state = key_state();
    if (state != last_state) report("F " + state);
    if (last_state.empty()) report("READY");
    last_state = state;
    for (MouseMessage m; mouse_next_message(&m);) {
      if (m.move_x != 0 || m.move_y != 0)
        report("M " + std::to_string(m.move_x) + " " + std::to_string(m.move_y));
    }
    const uint32_t mark = temp_mark();
    for (int32_t v; (v = next_key_hit()) != 0;) report("H " + std::to_string(v));
    const uint16_t head = key_ring_head();
    if (head != key_ring_tail()) {
      const int character = ConvMemory[0x400 + head], scan = ConvMemory[0x401 + head];
      const StringDesc* key = read_key();
      report("R " + std::to_string(character) + " " + std::to_string(scan) + " " +
             std::to_string(key->length) + " " + key_state());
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
constexpr int32_t kBarrierCode = 0x8600;  // F12
struct RingKey {
  int character, scan, length;
  bool operator==(const RingKey&) const = default;
};
using Ring = std::vector<RingKey>;
struct Move {
  int dx, dy;
  bool operator==(const Move&) const = default;
};
// The flag bytes 0x417, 0x418, 0x496 and the number of held codes.
struct KeyState {
  int flags1 = -1, flags2 = -1, flags3 = -1, held = -1;
  bool operator==(const KeyState&) const = default;
};

void PrintTo(const KeyState& s, std::ostream* os) {
  *os << std::hex << "[0x417 " << s.flags1 << ", 0x418 " << s.flags2 << ", 0x496 " << s.flags3
      << std::dec << ", held " << s.held << "]";
}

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
    base_ = state_;
    window_ = command_output("timeout 60 xdotool search --sync --onlyvisible --name '^Untitled$'");
    ASSERT_FALSE(window_.empty());
    window_ = window_.substr(0, window_.find('\n'));
    xdotool("windowmove " + window_ + " 0 0");
    xdotool("windowfocus --sync " + window_);
  }

  void TearDown() override {
    if (child_ <= 0) return;
    // Break (Ctrl+Pause) ends the run, unless the test ended it already; the process then
    // exits with status 0.
    if (!ended_) {
      xdotool("key ctrl+Pause");
      int status = -1;
      if (!ended(&status)) {
        kill(child_, SIGKILL);
        waitpid(child_, &status, 0);
        ADD_FAILURE() << "Break did not end the run";
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    close(reader_);
  }

  static void xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
  }

  // Reads the child's reports until the key-hit and ring counts are reached.
  void collect(size_t hit_count, size_t ring_count) {
    read_until([&] { return hits_.size() >= hit_count && ring_.size() >= ring_count; });
  }

  // Reads the child's reports until its key state is the one wanted; false after the limit.
  bool state_becomes(const KeyState& wanted) {
    return read_until([&] { return state_ == wanted; });
  }

  // Reads reports until the condition holds or the limit has passed.
  template <typename Condition>
  bool read_until(Condition done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::string line;
      if (read_line(&line)) take(line);
    }
    return true;
  }

  void take(const std::string& line) {
    if (line[0] == 'H') {
      const int32_t v = std::stoi(line.substr(2));
      if (v != kBarrierCode && v != -kBarrierCode) hits_.push_back(v);
    }
    if (line[0] == 'R') {
      RingKey k{};
      KeyState after;
      std::sscanf(line.c_str(), "R %d %d %d %d %d %d %d", &k.character, &k.scan, &k.length,
                  &after.flags1, &after.flags2, &after.flags3, &after.held);
      if (k.character == 0 && (k.scan == 0x86 || k.scan == 0x8A || k.scan == 0x8C)) {
        barrier_state_ = after;
        barrier_seen_ = true;
      } else {
        ring_.push_back(k);
      }
    }
    if (line[0] == 'F') {
      std::sscanf(line.c_str(), "F %d %d %d %d", &state_.flags1, &state_.flags2, &state_.flags3,
                  &state_.held);
    }
    if (line[0] == 'M') {
      Move m{};
      std::sscanf(line.c_str(), "M %d %d", &m.dx, &m.dy);
      moves_.push_back(m);
    }
  }

  // The key state once every key sent before has been translated: F12 goes down after them,
  // and its ring entry, read in order, carries the state of that moment (less F12 itself). F12
  // is kept out of the hits and the ring, whatever modifier is left held.
  KeyState settled_state() {
    // A ring still full of earlier keys drops the F12: it repeats.
    barrier_seen_ = false;
    for (int attempt = 0; attempt < 10 && !barrier_seen_; ++attempt) {
      xdotool("keydown F12");
      read_until([&] { return barrier_seen_; }, std::chrono::seconds(5));
    }
    xdotool("keyup F12");
    if (!barrier_seen_) return KeyState{};
    KeyState s = barrier_state_;
    --s.held;
    return s;
  }

  void forget_reports() {
    hits_.clear();
    ring_.clear();
    moves_.clear();
  }

  // Enter reaches the ring as itself: no Alt is left held to swallow it.
  void expect_enter_taken() {
    settled_state();  // keys before it are out of the way
    forget_reports();
    xdotool("key Return");
    collect(2, 1);
    EXPECT_EQ(hits_, (Hits{13, -13}));
    EXPECT_EQ(ring_, (Ring{{0x0D, 0x1C, 1}}));
    forget_reports();
  }

  // Reaps the child once it has ended; false if it still runs after the limit.
  bool ended(int* status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(child_, status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      platform_sleep(10);
    }
    ended_ = true;
    return true;
  }

  bool wait_for_line(const std::string& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string line;
    while (std::chrono::steady_clock::now() < deadline) {
      if (!read_line(&line)) continue;
      if (line == wanted) return true;
      take(line);
    }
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
  bool ended_ = false;
  int reader_ = -1;
  std::string window_;
  std::string pending_;
  Hits hits_;
  Ring ring_;
  std::vector<Move> moves_;
  KeyState state_;
  KeyState base_;  // the key state before the test's keys
  bool barrier_seen_ = false;
  KeyState barrier_state_;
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

struct Modifier {
  const char* name;  // as xdotool names it
  int32_t code;
  int flags1, flags2;  // its bits in 0x417 and 0x418
};
constexpr Modifier kShift{"shift", 100304, 0x02, 0x00};
constexpr Modifier kCtrl{"ctrl", 100306, 0x04, 0x01};
constexpr Modifier kAlt{"alt", 100308, 0x08, 0x02};

TEST_F(WindowKeysTest, ModifierChordsInEveryOrderLeaveNothingHeld) {
  const std::vector<std::vector<Modifier>> chords = {
      {kShift, kAlt}, {kCtrl, kAlt}, {kCtrl, kShift}, {kShift, kCtrl, kAlt}};
  for (const auto& chord : chords) {
    for (const bool press_reversed : {false, true}) {
      for (const bool release_reversed : {false, true}) {
        std::vector<Modifier> presses = chord, releases = chord;
        if (press_reversed) std::reverse(presses.begin(), presses.end());
        if (release_reversed) std::reverse(releases.begin(), releases.end());
        std::string down, up, trace;
        KeyState all_down = base_;
        Hits expected;
        for (const Modifier& m : presses) {
          down += std::string(" keydown ") + m.name;
          all_down.flags1 |= m.flags1;
          all_down.flags2 |= m.flags2;
          ++all_down.held;
          expected.push_back(m.code);
        }
        for (const Modifier& m : releases) {
          up += std::string(" keyup ") + m.name;
          expected.push_back(-m.code);
        }
        SCOPED_TRACE(down + up);
        forget_reports();
        xdotool(down);
        EXPECT_TRUE(state_becomes(all_down)) << ::testing::PrintToString(state_);
        xdotool(up);
        collect(expected.size(), 0);
        EXPECT_EQ(hits_, expected);
        EXPECT_EQ(settled_state(), base_);
        expect_enter_taken();
      }
    }
  }
}

TEST_F(WindowKeysTest, KeysThatChangedWhileTheFocusWasAwayAreTakenBackWithIt) {
  OtherWindow other;
  KeyState alt_down = base_;
  alt_down.flags1 |= kAlt.flags1;
  alt_down.flags2 |= kAlt.flags2;
  ++alt_down.held;
  xdotool("keydown alt");
  ASSERT_TRUE(state_becomes(alt_down)) << ::testing::PrintToString(state_);
  // Alt comes up in the other window.
  xdotool("windowfocus --sync " + other.id() + " keyup alt windowfocus --sync " + window_);
  EXPECT_EQ(settled_state(), base_);
  collect(2, 0);
  EXPECT_EQ(hits_, (Hits{kAlt.code, -kAlt.code}));
  expect_enter_taken();

  // Ctrl goes down in the other window and is still down when the focus comes back.
  KeyState ctrl_down = base_;
  ctrl_down.flags1 |= kCtrl.flags1;
  ctrl_down.flags2 |= kCtrl.flags2;
  ++ctrl_down.held;
  xdotool("windowfocus --sync " + other.id() + " keydown ctrl windowfocus --sync " + window_);
  EXPECT_TRUE(state_becomes(ctrl_down)) << ::testing::PrintToString(state_);
  xdotool("keyup ctrl");
  EXPECT_EQ(settled_state(), base_);
  collect(2, 0);
  EXPECT_EQ(hits_, (Hits{kCtrl.code, -kCtrl.code}));
}

TEST_F(WindowKeysTest, CtrlWithEnterBackspaceAndTabGivesTheirCtrlCodes) {
  xdotool("keydown ctrl key --delay 30 Return BackSpace Tab keyup ctrl");
  collect(8, 3);
  EXPECT_EQ(hits_, (Hits{kCtrl.code, 13, -13, 8, -8, 9, -9, -kCtrl.code}));
  EXPECT_EQ(ring_, (Ring{{0x0A, 0x1C, 1}, {0x7F, 0x0E, 1}, {0x00, 0x94, 2}}));
}

TEST_F(WindowKeysTest, ScrollLockReachesTheKeyLayer) {
  KeyState held = base_;
  held.flags1 ^= 0x10;  // the toggle
  held.flags2 |= 0x10;  // the key held
  held.held += held.flags1 & 0x10 ? 2 : 0;
  xdotool("keydown Scroll_Lock");
  EXPECT_TRUE(state_becomes(held)) << ::testing::PrintToString(state_);
  KeyState toggled = held;
  toggled.flags2 = base_.flags2;
  toggled.held = base_.held + (held.flags1 & 0x10 ? 1 : -1);
  xdotool("keyup Scroll_Lock");
  EXPECT_TRUE(state_becomes(toggled)) << ::testing::PrintToString(state_);
  xdotool("key Scroll_Lock");
  EXPECT_EQ(settled_state(), base_);
  collect(4, 0);
  EXPECT_EQ(hits_, (Hits{100302, -100302, 100302, -100302}));
  EXPECT_EQ(ring_, Ring{});
}

TEST_F(WindowKeysTest, CtrlScrollLockIsBreak) {
  xdotool("keydown ctrl key Scroll_Lock keyup ctrl");
  int status = -1;
  ASSERT_TRUE(ended(&status)) << "Ctrl+Scroll Lock did not end the run";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(WindowKeysTest, CtrlNumLockPausesOnEveryPress) {
  // After each pause the next key press only ends it.
  xdotool("keydown ctrl key --delay 30 Num_Lock keyup ctrl key --delay 30 x y");
  xdotool("keydown ctrl key --delay 30 Num_Lock keyup ctrl key --delay 30 z w");
  Hits without_num_lock;
  read_until([&] {
    without_num_lock.clear();
    for (int32_t v : hits_)
      if (v != 100300 && v != -100300) without_num_lock.push_back(v);
    return without_num_lock.size() >= 10;
  });
  EXPECT_EQ(without_num_lock, (Hits{kCtrl.code, -kCtrl.code, -'x', 'y', -'y', kCtrl.code,
                                    -kCtrl.code, -'z', 'w', -'w'}));
  EXPECT_EQ(ring_, (Ring{{'y', 0x15, 1}, {'w', 0x11, 1}}));
}

TEST_F(WindowKeysTest, RawPointerMovementReachesTheMouseQueue) {
  xdotool("mousemove_relative -- 10 5");
  xdotool("mousemove_relative -- -7 3");
  EXPECT_TRUE(read_until([&] { return moves_.size() >= 2; }));
  EXPECT_EQ(moves_, (std::vector<Move>{{10, 5}, {-7, 3}}));
}

TEST_F(WindowKeysTest, FloodsOfPressesLeaveNothingHeld) {
  xdotool("keydown shift key --delay 0 --repeat 1500 a keyup shift");
  xdotool("key --delay 0 --repeat 500 alt+shift+b ctrl+Tab");
  EXPECT_EQ(settled_state(), base_);
  expect_enter_taken();
}

}  // namespace
