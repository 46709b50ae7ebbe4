// The program thread's waits sleep until something happens: a key ends each kind of wait, a
// timer fires while one sleeps, and shutdown reaches every one of them. The waits' backstop is
// off here, so only the wake-up itself can end a wait.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/conv_memory.h"
#include "core/events.h"
#include "core/run_state.h"
#include "input/input_init.h"
#include "input/key_ring.h"
#include "input/key_wait.h"
#include "input/window_keys.h"
#include "numbers/timing.h"
#include "process/program_end.h"
#include "process/threads.h"
#include "screen/screen_init.h"
#include "strings/string_store.h"

#include "support/eventually.h"

namespace {

class WaitsTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_run(); }
  void TearDown() override { run_state_reset(); }

  static void fresh_run() {
    run_state_reset();
    program_wait_backstop_set(-1);
    conv_memory_reset();
    strings_init();
    screen_init();
    key_ring_reset();
    sleep_wake = 0;
    for (TimerEntry& t : TimerTable) {
      t.in_use = 0;
      t.handler = 0;
      t.pending = 0;
    }
    timer_count = 1;
  }

  static void press_key() {
    on_char_key('k', true, 0);
    on_char_key('k', false, 0);
  }
};

// A wait run on a thread of its own, as the program thread would run it; a parked thread
// outlives the test, so it shares its flags instead of pointing into the test.
struct Waiter {
  struct Flags {
    std::atomic<bool> started{false};
    std::atomic<bool> returned{false};
  };
  std::shared_ptr<Flags> flags = std::make_shared<Flags>();
  explicit Waiter(std::function<void()> wait) {
    std::thread([f = flags, wait] {
      f->started = true;
      wait();
      f->returned = true;
    }).detach();
  }
  bool started() const { return flags->started; }
  bool returned() const { return flags->returned; }
};

// The game's wait for a key: sleep, read, and the statement end's checkpoint.
void game_key_wait() {
  for (;;) {
    key_wait(true);
    if (read_key()->length != 0) return;
    if (attention_pending.load() != 0) check_statement(40);
  }
}

struct WaitKind {
  std::string name;
  std::function<void()> wait;
  bool paused;  // the wait is a checkpoint during a pause
};

const std::vector<WaitKind>& key_waits() {
  static const std::vector<WaitKind> kinds = {
      {"game key wait", game_key_wait, false},
      {"untimed sleep", [] { sleep_for(0, false); }, false},
      {"pause", [] { check_statement(12); }, true},
      {"end prompt", end_program, false},
  };
  return kinds;
}

bool parked() {
  return (thread_exit_bits & 1) != 0;
}

TEST_F(WaitsTest, AKeyEndsEachKindOfWait) {
  for (const WaitKind& kind : key_waits()) {
    SCOPED_TRACE(kind.name);
    fresh_run();
    paused = kind.paused ? 1 : 0;
    Waiter waiter(kind.wait);
    // A press that lands before the wait has begun may be dropped (a sleep ignores earlier
    // keys, the end prompt drops them), so keys are pressed until the wait ends.
    const bool ended = eventually([&] {
      press_key();
      return waiter.returned() || (program_ended == 1 && parked());
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(paused, 0);
  }
}

TEST_F(WaitsTest, ShutdownParksEachKindOfWait) {
  std::vector<WaitKind> kinds = key_waits();
  kinds.push_back({"delay", [] { delay_for(1000); }, false});
  for (WaitKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    fresh_run();
    paused = kind.paused ? 1 : 0;
    Waiter waiter(kind.wait);
    ASSERT_TRUE(eventually([&] { return waiter.started(); }));
    shutdown_begin();
    EXPECT_TRUE(eventually(parked));
    EXPECT_FALSE(waiter.returned());
    EXPECT_EQ(program_ended, 0);
  }
}

std::atomic<int> timer_runs{0};

TEST_F(WaitsTest, ATimerFiresWhileAWaitSleeps) {
  timer_runs = 0;
  event_handler_bind(3, [](int64_t) { timer_runs.fetch_add(1); });
  TimerEntry& t = TimerTable[1];
  t.interval = 0.02;
  t.last = 0;
  t.state = 1;
  t.handler = 3;
  t.in_use = 1;
  timer_count = 2;
  std::thread timer(timer_thread_run);
  // An untimed sleep ends once an event handler has run.
  Waiter waiter([] { sleep_for(0, false); });
  EXPECT_TRUE(eventually([&] { return waiter.returned(); }));
  EXPECT_GE(timer_runs.load(), 1);
  shutdown_begin();
  timer.join();
  EXPECT_EQ(thread_exit_bits & 2, 2);
}

TEST_F(WaitsTest, TheTimerThreadSleepsUntilTheNextTimerIsDue) {
  TimerEntry& t = TimerTable[1];
  t.in_use = 1;
  t.handler = 3;
  t.interval = 0.125;
  timer_count = 2;
  struct Case {
    uint8_t state, pending;
    double last, now;
    int32_t due_ms;
  };
  const Case cases[] = {
      {0, 0, 8.0, 8.0625, 1000},  // off: only the idle look
      {1, 0, 0.0, 8.0625, 1},     // not yet started: at the next scan
      {1, 0, 8.0, 8.0625, 63},    // fires once more than its interval has passed
      {1, 0, 8.0, 8.25, 1},       // overdue
      {1, 1, 8.0, 8.0625, 1000},  // fired, waiting for its dispatch, which wakes the thread
  };
  for (const Case& c : cases) {
    t.state = c.state;
    t.pending = c.pending;
    t.last = c.last;
    EXPECT_EQ(timers_due_in_ms(c.now), c.due_ms) << int(c.state) << " " << c.last;
  }
}

}  // namespace
