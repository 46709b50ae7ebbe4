// Statement checkpoints: pause, shutdown parking, a pending error after the pause, and the
// three dispatch passes with their busy flags.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/events.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "support/message_box_recorder.h"

#include "support/eventually.h"

using namespace std::chrono_literals;

namespace {

// Each handler appends here, so the tests compare the order in which dispatch called them; SetUp
// clears it.
std::vector<std::string> handler_log;

class CheckpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_state_reset();
    errors_init();
    for (KeyEventEntry& e : KeyEventTable) e = KeyEventEntry{};
    // The device table holds two blocks of kDeviceEventBlock entries, and both blocks are cleared.
    for (int i = 0; i < kDeviceEventBlock * 2; ++i) DeviceEventTable[i] = DeviceEventEntry{};
    device_count = 0;
    device_dispatch_busy = key_dispatch_busy = 0;
    for (TimerEntry& t : TimerTable) {
      t.in_use = 0;
      t.handler = 0;
      t.pending = 0;
    }
    // The test that uses timer 2 raises timer_count to 3; the nested-key test relies on this 1 to
    // reach timer 0.
    timer_count = 1;
    sleep_wake = 0;
    handler_log.clear();
  }
  // paused and shutting_down are cleared here, since the parking test leaves both set.
  void TearDown() override {
    paused = 0;
    shutting_down = 0;
  }
};

// Runs check_statement on a thread of its own, as the program thread would.
struct ProgramThread {
  std::atomic<bool> returned{false};
  // The thread is detached because in the shutdown test it parks and never returns, so it could
  // not be joined.
  explicit ProgramThread(int32_t line) {
    std::thread([this, line] {
      check_statement(line);
      returned = true;
    }).detach();
  }
};

TEST_F(CheckpointTest, PauseHoldsTheProgramUntilItIsLifted) {
  paused = 1;
  attention_pending = 1;
  ProgramThread program(10);
  // attention_pending falling to 0 is taken as the sign that the thread has entered the
  // checkpoint.
  ASSERT_TRUE(eventually([] { return attention_pending == 0; })) << "checkpoint entered";
  EXPECT_FALSE(program.returned);
  paused = 0;
  EXPECT_TRUE(eventually([&] { return program.returned.load(); }));
}

TEST_F(CheckpointTest, ShutdownDuringAPauseParksTheProgramThread) {
  paused = 1;
  ProgramThread program(11);
  ASSERT_TRUE(eventually([] { return attention_pending == 0; }));
  shutting_down = 1;
  EXPECT_TRUE(eventually([] { return (thread_exit_bits & 1) == 1; }));
  EXPECT_EQ(program_thread_parked, 1);
  EXPECT_FALSE(program.returned);
  EXPECT_EQ(paused, 1) << "the pause is not lifted";
}

TEST_F(CheckpointTest, AnErrorIsReportedOnlyAfterThePauseEnds) {
  MessageBoxRecorder recorder(MessageAnswer::yes);
  // The error is raised before the pause, yet its box must not appear until the pause ends; the
  // box then carries the line passed to check_statement (77).
  raise_error(13);
  paused = 1;
  ProgramThread program(77);
  ASSERT_TRUE(eventually([] { return attention_pending == 0; }));
  EXPECT_TRUE(recorder.boxes().empty());
  paused = 0;
  ASSERT_TRUE(eventually([&] { return program.returned.load(); }));
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes()[0].text, "Line:77\nType mismatch\nContinue?");
  EXPECT_EQ(error_pending, 0u);
}

void log_key(int64_t data) {
  handler_log.push_back("key " + std::to_string(data));
}
void log_device(int64_t data) {
  handler_log.push_back("device " + std::to_string(data));
}
void log_timer(int64_t data) {
  handler_log.push_back("timer " + std::to_string(data) + " pending " +
                        std::to_string(TimerTable[data].pending.load()));
}
// A key handler that reaches a checkpoint of its own: no second key handler may start there.
void nested_key(int64_t data) {
  handler_log.push_back("nested " + std::to_string(data));
  check_statement(0);
}

TEST_F(CheckpointTest, DispatchRunsDevicesThenKeysThenTimersInOrder) {
  event_handler_bind(1, log_key);
  event_handler_bind(2, log_device);
  event_handler_bind(3, log_timer);
  // The fourth value is a pending count: entry 3 has 2 and runs twice, and it runs before entry
  // 12, so keys go in table order. A third value of 2 marks a stopped entry.
  KeyEventTable[12] = {1, 12, 1, 1};
  KeyEventTable[3] = {1, 3, 1, 2};
  KeyEventTable[5] = {1, 5, 2, 1};  // stopped: remembered, not dispatched
  KeyEventTable[6] = {0, 6, 1, 1};  // no handler
  device_count = 2;
  device_kind[1] = 1;
  device_kind[2] = 1;
  // Device 2's entry in the second block (data 207) is logged after entry 4, and both device
  // entries come before any key.
  DeviceEventTable[kDeviceEventBlock + 7] = {2, 207, 1, 1};
  DeviceEventTable[4] = {2, 4, 1, 1};
  TimerTable[2].in_use = 1;
  TimerTable[2].handler = 3;
  TimerTable[2].handler_data = 2;
  // The handler logs pending as 2, not the 1 set here, and afterwards it reads 0.
  TimerTable[2].state = 1;
  TimerTable[2].pending = 1;
  timer_count = 3;
  check_statement(1);
  const std::vector<std::string> expected = {"device 4", "device 207", "key 3",
                                             "key 3",    "key 12",     "timer 2 pending 2"};
  EXPECT_EQ(handler_log, expected);
  EXPECT_EQ(KeyEventTable[5].pending, 1);
  EXPECT_EQ(TimerTable[2].pending, 0);
  EXPECT_EQ(sleep_wake, 1);
}

TEST_F(CheckpointTest, WithoutAReporterAnErrorStaysPendingAndNothingIsDispatched) {
  checkpoint_error_reporter_set(nullptr);
  event_handler_bind(1, log_key);
  KeyEventTable[3] = {1, 3, 1, 1};
  raise_error(13);
  check_statement(8);
  EXPECT_EQ(error_pending, 13u);
  EXPECT_EQ(error_line, 8u);
  EXPECT_TRUE(handler_log.empty());
  // Cleared so that the pending error does not reach later tests.
  error_pending = 0;
}

TEST_F(CheckpointTest, AKeyHandlerIsNotInterruptedByAnotherKeyHandler) {
  event_handler_bind(4, nested_key);
  event_handler_bind(3, log_timer);
  // Both keys call nested_key, whose checkpoint runs the timer but must not start key 2; the busy
  // flag is back at 0 afterwards.
  KeyEventTable[1] = {4, 1, 1, 1};
  KeyEventTable[2] = {4, 2, 1, 1};
  TimerTable[0].in_use = 1;
  TimerTable[0].handler = 3;
  TimerTable[0].state = 1;
  TimerTable[0].pending = 1;
  dispatch_events();
  // The timer runs at the checkpoint inside the first key handler; key 2 waits until it ends.
  const std::vector<std::string> expected = {"nested 1", "timer 0 pending 2", "nested 2"};
  EXPECT_EQ(handler_log, expected);
  EXPECT_EQ(key_dispatch_busy, 0);
}

TEST_F(CheckpointTest, StartUpPresetsOfTheKeyEventTable) {
  events_preset();
  // Only entries 1 to 14 and 30 to 31 get key codes; all other entries stay 0.
  const int32_t codes[32] = {0,      0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100,
                             0x4200, 0x4300, 0x4400, 0x4800, 0x4B00, 0x4D00, 0x5000, 0,
                             0,      0,      0,      0,      0,      0,      0,      0,
                             0,      0,      0,      0,      0,      0,      0x8500, 0x8600};
  for (int i = 0; i < 32; ++i) EXPECT_EQ(KeyEventTable[i].key_code, codes[i]) << i;
  EXPECT_EQ(KeyEventTable[11].second_key_code, 100264);
  EXPECT_EQ(KeyEventTable[12].second_key_code, 100260);
  EXPECT_EQ(KeyEventTable[13].second_key_code, 100262);
  EXPECT_EQ(KeyEventTable[14].second_key_code, 100258);
  EXPECT_EQ(KeyEventTable[1].handler, 0);
  EXPECT_EQ(TimerTable[0].in_use, 1);
  EXPECT_EQ(TimerTable[0].state, 0);
}

TEST_F(CheckpointTest, CloseQueryTakesTheRequestsOver) {
  program_handles_close = 0;
  // The take returns the count (3) and clears it, and it marks that the program handles close; a
  // second take returns 0.
  close_request = 3;
  EXPECT_EQ(close_request_take(), 3);
  EXPECT_EQ(close_request, 0);
  EXPECT_EQ(program_handles_close, 1);
  EXPECT_EQ(close_request_take(), 0);
  // Reset so that other tests start with close requests not taken over by the program.
  program_handles_close = 0;
}

}  // namespace
