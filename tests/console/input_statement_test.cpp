// The keyboard input statement on the screen: the line editor's keys, both prompt forms, the
// leading ';', "Redo from start", in text mode 0 and graphics mode 12.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/input_statement.h"
#include "core/conv_memory.h"
#include "core/events.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "input/key_codes.h"
#include "input/key_ring.h"
#include "screen/cursor_colour.h"
#include "screen/image.h"
#include "screen/screen_dump.h"
#include "screen/screen_init.h"
#include "screen/screen_mode.h"
#include "screen/text_output.h"
#include "strings/string_store.h"
#include "support/eventually.h"

namespace {

// A key as the window layer queues it: a character, or 0 and a scan code.
struct Key {
  // A character of 0 means the key is identified by its scan code alone. Keys that give a
  // character also carry a scan code, as Enter, Backspace and Escape do below.
  uint8_t character;
  uint8_t scan;
};
Key ch(char c) {
  return {uint8_t(c), 0};
}
constexpr Key kEnter{13, 0x1C};
constexpr Key kBackspace{8, 0x0E};
constexpr Key kEscape{27, 0x01};
// The scan code is taken from the high byte of each key code, so the statement sees the same pair
// that the window layer would queue for the extended key.
constexpr Key kLeft{0, kKeyLeft >> 8};
constexpr Key kRight{0, kKeyRight >> 8};
constexpr Key kHome{0, kKeyHome >> 8};
constexpr Key kEnd{0, kKeyEnd >> 8};
constexpr Key kInsert{0, kKeyInsert >> 8};
constexpr Key kDelete{0, kKeyDelete >> 8};
constexpr Key kUp{0, kKeyUp >> 8};

// Each character becomes a plain key with scan code 0, including control characters such as '\t'.
// A tab therefore reaches the editor as character 9.
std::vector<Key> text_keys(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(ch(c));
  return keys;
}

// The descriptor holds a length and bytes, with no terminator, so exactly `length` bytes are
// copied. Commas and quotes in the text survive.
std::string text_of(const StringDesc* s) {
  return std::string(reinterpret_cast<const char*>(s->text), size_t(s->length));
}

class InputStatementTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    // Each reset runs before `screen_init()`, so every case starts from the start-up screen with
    // the cursor on row 1 and an empty key ring.
    run_state_reset();
    auto_display = 0;
    conv_memory_reset();
    strings_init();
    screen_init();
    key_ring_reset();
    // A parameter of 0 keeps the start-up text screen. Only a non-zero mode (12 here) goes through
    // `screen_set`, so each test runs once per mode.
    if (GetParam() != 0) screen_set(GetParam(), 0, 0, 0, 0, kScreenModeGiven);
  }

  // Runs the statement on a thread of its own, as the program thread would, while this thread
  // types the keys into the ring as the window does; returns once the statement is done.
  template <typename Statement>
  void run(Statement statement, const std::vector<Key>& keys,
           const std::function<void()>& before_keys = {}) {
    // `done` is written by the program thread and read here, so it must be atomic.
    std::atomic<bool> done{false};
    std::thread program([&] {
      statement();
      done = true;
    });
    if (before_keys) before_keys();
    for (const Key& k : keys) {
      // This waits until the ring has room or the statement has ended. A key put into a full ring
      // would otherwise be lost or overwrite one not yet read.
      ASSERT_TRUE(eventually([&] {
        const uint16_t tail = key_ring_tail();
        // The tail moves in steps of 2 and wraps from 62 back to 30. For example, a tail of 60
        // gives 62, which becomes 30. The ring is full when the next tail would meet the head.
        const uint16_t next = tail + 2 == 62 ? 30 : tail + 2;
        return next != key_ring_head() || done.load();
      }));
      ring_put(k.character, k.scan);
    }
    const bool finished = eventually([&] { return done.load(); });
    // If the statement never finished, shutdown is flagged and attention raised, so the waiting
    // statement reaches its checkpoint instead of waiting for keys forever.
    if (!finished) {
      shutting_down = 1;
      attention_raise();
    }
    program.join();
    // The screen dump is printed with the failure, so a stuck prompt can be seen.
    ASSERT_TRUE(finished) << screen_dump(dest_image.get());
  }

  static std::string row(int32_t r) {
    std::string s = screen_row_text(dest_image.get(), r);
    // Trailing spaces are trimmed. For an all-blank row, `find_last_not_of` gives npos, npos + 1
    // wraps to 0, and the whole row is erased to "".
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
};

// The left operand is taken by value and extended, so case lists can be chained with +.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_P(InputStatementTest, EditingKeysShapeTheLine) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    const char* line;
  };
  // In the tab case, "ab" fills columns 1–2 and the tab pads with six spaces to column 8, so 'c'
  // lands in column 9. The "edit nothing" keys include character 1 and an all-zero key, neither of
  // which changes the line.
  const std::vector<Case> cases = {
      {"typed", text_keys("hello"), "hello"},
      {"backspace", text_keys("helo") + std::vector<Key>{kBackspace, kBackspace} + text_keys("llo"),
       "hello"},
      {"left and insert", text_keys("hllo") + std::vector<Key>{kHome, kRight, ch('e')}, "hello"},
      {"end", text_keys("ello") + std::vector<Key>{kHome, ch('h'), kEnd, ch('!')}, "hello!"},
      {"delete", text_keys("heXllo") + std::vector<Key>{kLeft, kLeft, kLeft, kLeft, kDelete},
       "hello"},
      {"overwrite", text_keys("jello") + std::vector<Key>{kHome, kInsert, ch('h'), ch('E')},
       "hEllo"},
      {"escape clears", text_keys("wrong") + std::vector<Key>{kEscape} + text_keys("right"),
       "right"},
      {"keys that edit nothing", std::vector<Key>{kLeft, kBackspace, kDelete, kUp, {1, 0}, {0, 0}},
       ""},
      {"tab", text_keys("ab\tc"), "ab      c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The ring is emptied between cases so no key left by an earlier case reaches the next.
    key_ring_reset();
    StringDesc* target = string_new(0, false);
    // Enter is appended to every case, since only Enter ends `input_line`.
    run([&] { input_line(0, nullptr, target); }, c.keys + std::vector<Key>{kEnter});
    EXPECT_EQ(text_of(target), c.line);
    string_free(target);
  }
}

TEST_P(InputStatementTest, BothPromptFormsAndTheLineEnd) {
  StringDesc* name = string_new(0, false);
  InputVariable v{kInputString, name};
  run([&] { input_values(kInputPromptGiven | kInputQuestion, string_literal_z("Name"), &v, 1); },
      text_keys("Bob") + std::vector<Key>{kEnter});
  EXPECT_EQ(text_of(name), "Bob");
  // Rows count from 1. The prompt "Name" with `kInputQuestion` gets "? " added before the typed
  // text.
  EXPECT_EQ(row(1), "Name? Bob");
  EXPECT_EQ(cursor_row_get(), 2) << "Enter ends the line";
  EXPECT_EQ(cursor_col_get(), 1);

  run([&] { input_values(kInputPromptGiven, string_literal_z("Name:"), &v, 1); },
      text_keys("Al") + std::vector<Key>{kEnter});
  EXPECT_EQ(text_of(name), "Al");
  EXPECT_EQ(row(2), "Name:Al") << "a prompt with a comma gets no question mark";

  run([&] { input_values(0, nullptr, &v, 1); }, text_keys("x") + std::vector<Key>{kEnter});
  EXPECT_EQ(row(3), "? x") << "no prompt: the question mark alone";

  run([&] { input_values(kInputStayOnLine, nullptr, &v, 1); },
      text_keys("yz") + std::vector<Key>{kEnter});
  EXPECT_EQ(row(4), "? yz");
  // With `kInputStayOnLine`, Enter leaves the cursor right after "? yz", at column 5, and the next
  // print continues on that row.
  EXPECT_EQ(cursor_row_get(), 4) << "the leading ';' keeps the cursor on the line";
  EXPECT_EQ(cursor_col_get(), 5);
  print_string(string_literal_z("!"), 0);
  EXPECT_EQ(row(4), "? yz!");

  StringDesc* line = string_new(0, false);
  // Printing an empty string with a second argument of 1 ends row 4, so the next prompt starts on
  // row 5.
  print_string(empty_string, 1);
  run([&] { input_line(kInputPromptGiven, string_literal_z("Say: "), line); },
      text_keys("a, \"b\"") + std::vector<Key>{kEnter});
  EXPECT_EQ(text_of(line), "a, \"b\"") << "a whole line, commas and quotes kept";
  EXPECT_EQ(row(5), "Say: a, \"b\"");
  string_free(name);
  string_free(line);
}

TEST_P(InputStatementTest, WrongCountOrTypeAsksAgain) {
  int16_t a = 7;
  double b = 7;
  StringDesc* s = string_new(0, false);
  const InputVariable vars[] = {{kInputInt16, &a}, {kInputDouble, &b}, {kInputString, s}};
  // The first three lines fail in turn. "1,2" gives two values for three variables. "x" is not a
  // number. 40000 is above the 32767 limit of a 16-bit integer. The last line shows that spaces
  // around numbers are skipped, 2.5E1 reads as 25, and a quoted string keeps its comma.
  run([&] { input_values(kInputPromptGiven | kInputQuestion, string_literal_z("Go"), vars, 3); },
      text_keys("1,2") + std::vector<Key>{kEnter} + text_keys("x,2,z") + std::vector<Key>{kEnter} +
          text_keys("40000,1,z") + std::vector<Key>{kEnter} + text_keys(" -3 , 2.5E1 ,\"q, r\"") +
          std::vector<Key>{kEnter});
  EXPECT_EQ(a, -3);
  EXPECT_EQ(b, 25.0);
  EXPECT_EQ(text_of(s), "q, r");
  EXPECT_EQ(row(1), "Go? 1,2");
  EXPECT_EQ(row(2), "Redo from start");
  EXPECT_EQ(row(3), "Go? x,2,z");
  EXPECT_EQ(row(4), "Redo from start");
  EXPECT_EQ(row(5), "Go? 40000,1,z") << "out of the variable's range";
  EXPECT_EQ(row(6), "Redo from start");
  EXPECT_EQ(row(7), "Go?  -3 , 2.5E1 ,\"q, r\"");
  // Seven rows were used (four prompts and three "Redo from start"), so the cursor ends on row 8.
  EXPECT_EQ(cursor_row_get(), 8);
  string_free(s);
}

TEST_P(InputStatementTest, EnterAloneGivesEmptyValues) {
  int32_t n = 5;
  // The string starts with length 3, so the check that it comes back at length 0 proves that Enter
  // alone clears it.
  StringDesc* s = string_new(3, false);
  const InputVariable vars[] = {{kInputInt32, &n}, {kInputString, s}};
  run([&] { input_values(0, nullptr, vars, 2); }, {kEnter});
  EXPECT_EQ(n, 0);
  EXPECT_EQ(s->length, 0);
  string_free(s);
}

// The typed line is cols + 5 long, and Home then Delete drops its first character. In mode 0, 85
// characters are typed and 84 kept. The first row holds "> " plus 78 of them and the next row
// holds the remaining 6.
TEST_P(InputStatementTest, ALongLineWrapsAndScrollsTheWindow) {
  const int32_t cols = image_text_cols(dest_image.get());
  const int32_t bottom = dest_image->print_bottom;
  print_string(string_literal_z("top"), 1);
  // The cursor is placed on the bottom print row, so the wrap and the Enter each scroll the window
  // one row.
  cursor_place(bottom, 1, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  StringDesc* line = string_new(0, false);
  std::string typed;
  // The letters repeat a–z, so each column's character is known from its index.
  for (int32_t k = 0; k < cols + 5; ++k) typed.push_back(char('a' + k % 26));
  run([&] { input_line(kInputPromptGiven, string_literal_z("> "), line); },
      text_keys(typed) + std::vector<Key>{kHome, kDelete, kEnter});
  EXPECT_EQ(text_of(line), typed.substr(1));
  // The window scrolled one row for the wrapped line and one for Enter.
  EXPECT_EQ(row(bottom - 2), "> " + typed.substr(1, size_t(cols - 2)));
  EXPECT_EQ(row(bottom - 1), typed.substr(size_t(cols - 1)));
  EXPECT_EQ(row(bottom), "");
  EXPECT_EQ(row(1), "") << "the first row scrolled away";
  EXPECT_EQ(cursor_row_get(), bottom);
  string_free(line);
}

// The handler runs on the program thread while the test thread reads the count, so the counter is
// atomic.
std::atomic<int> timer_runs{0};
void count_timer(int64_t) {
  ++timer_runs;
}

TEST_P(InputStatementTest, WaitingRunsTheEventsOfTheCheckpoint) {
  event_handler_bind(1, count_timer);
  timer_runs = 0;
  // Timer entry 0 is made in use and pending, with handler 1. `attention_raise` then makes the
  // next checkpoint look at the events.
  TimerEntry& t = TimerTable[0];
  t.in_use = 1;
  t.handler = 1;
  t.state = 1;
  t.pending = 1;
  attention_raise();
  StringDesc* line = string_new(0, false);
  // The keys come only after the timer's handler ran while the statement waited.
  run([&] { input_line(0, nullptr, line); }, text_keys("ok") + std::vector<Key>{kEnter},
      [] { EXPECT_TRUE(eventually([] { return timer_runs.load() == 1; })); });
  // The entry is cleared so it does not fire in later tests.
  t.handler = 0;
  t.state = 0;
  t.pending = 0;
  EXPECT_EQ(text_of(line), "ok");
  string_free(line);
}

TEST_P(InputStatementTest, ShutdownWhileWaitingParksTheThread) {
  StringDesc* line = string_new(0, false);
  std::atomic<bool> returned{false};
  std::thread program([&] {
    input_line(0, nullptr, line);
    returned = true;
  });
  // Shutdown reaches the waiting statement through its checkpoint, which parks the thread for
  // good; the test sees it park and leaves the thread behind.
  shutting_down = 1;
  attention_raise();
  // Bit 0 of `thread_exit_bits` is set once the thread has parked. The thread never returns, so it
  // is detached rather than joined.
  EXPECT_TRUE(eventually([] { return (thread_exit_bits & 1) == 1; }));
  EXPECT_FALSE(returned);
  program.detach();
}

INSTANTIATE_TEST_SUITE_P(Modes, InputStatementTest, ::testing::Values(0, 12),
                         [](const auto& info) { return "mode" + std::to_string(info.param); });

}  // namespace
