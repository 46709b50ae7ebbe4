// Run-state words and the parking of the program thread.
#include "core/run_state.h"

#include "platform/clock.h"
#include "platform/sleep.h"

// start_clock_ms, start_ms_of_day and error_line are not among the words run_state_reset puts
// back; auto_display is the one word that starts at 1.
std::atomic<int32_t> attention_pending{0};
std::atomic<uint8_t> paused{0};
std::atomic<uint8_t> program_ended{0};
std::atomic<uint8_t> shutting_down{0};
std::atomic<int32_t> close_request{0};
std::atomic<int32_t> program_handles_close{0};
std::atomic<int32_t> thread_exit_bits{0};
std::atomic<int32_t> program_thread_parked{0};
std::atomic<int32_t> program_waiting{0};
std::atomic<int32_t> frame_thread_hold{0};
std::atomic<int32_t> timer_thread_hold{0};
std::atomic<int32_t> shell_hold{0};
std::atomic<int32_t> frame_attempts{0};
std::atomic<int32_t> threads_started{0};
std::atomic<int32_t> retrace_live{0};
std::atomic<int32_t> retrace_latch{0};
std::atomic<uint32_t> start_clock_ms{0};
std::atomic<uint32_t> start_ms_of_day{0};
std::atomic<int32_t> window_created{0};
std::atomic<int32_t> frame_hold{0};
std::atomic<int32_t> auto_display{1};
std::atomic<int32_t> previous_frame_valid{0};
std::atomic<uint32_t> error_pending{0};
std::atomic<uint32_t> error_line{0};
WakeWord program_wake;
WakeWord frame_wake;
WakeWord timer_wake;

namespace {
// Holds the quarter-second default until program_wait_backstop_set changes it.
std::atomic<int32_t> program_wait_backstop_ms{kProgramWaitBackstopMs};
}  // namespace

void program_wait(uint32_t seen, int32_t limit_ms) {
  // Under the virtual clock a limited wait only advances the clock and never blocks on
  // program_wake; a wait with no limit still sleeps on the signal.
  if (limit_ms >= 0 && platform_clock_virtual()) {
    platform_sleep(uint32_t(limit_ms));
    return;
  }
  const int32_t backstop = program_wait_backstop_ms.load(kRelaxed);
  int32_t limit = limit_ms;
  // The wait is cut to the backstop: with the default 250, a limit of -1 or 1000 becomes 250 and a
  // limit of 100 stays 100; with the backstop off the caller's limit stands.
  if (backstop >= 0 && (limit < 0 || limit > backstop)) limit = backstop;
  // A wait with no limit (a key, a pause) reads no retrace and draws nothing until it ends: the
  // frame thread then needs to wake only once a frame.
  if (limit_ms < 0) program_waiting.store(1, kRelaxed);
  // seen is the value the caller read before checking its condition, so a signal given in between
  // ends the wait at once.
  program_wake.wait(seen, limit);
  if (limit_ms < 0) program_waiting.store(0, kRelaxed);
}

void program_wait_backstop_set(int32_t ms) {
  // Any negative value is stored as -1, which program_wait reads as no backstop.
  program_wait_backstop_ms.store(ms < 0 ? -1 : ms, kRelaxed);
}

void attention_raise() {
  // Stored before the signal, so the woken thread finds the flag when it looks.
  attention_pending.store(1, kRelaxed);
  program_wake.signal();
}

void program_end_request() {
  program_ended.store(1, kRelaxed);
  frame_wake.signal();
}

int32_t close_request_take() {
  // While an error is pending the query neither claims close handling nor takes the bits; they
  // stay for later.
  if (error_pending.load(kRelaxed) != 0) return 0;
  // From here on the frame thread no longer ends the run on a close request; the program must read
  // the bits itself.
  program_handles_close.store(1, kRelaxed);
  return close_request.exchange(0, kRelaxed);
}

void park_program_thread() {
  program_thread_parked.store(1, kRelaxed);
  // Release: whatever the program thread did is done before the frame thread ends the run.
  thread_exit_bits.fetch_or(1, std::memory_order_release);
  frame_wake.signal();
  // Never returns; the frame thread's shutdown ends the process.
  platform_sleep_forever();
}

void run_state_reset() {
  for (auto* word : {&attention_pending, &close_request, &program_handles_close, &thread_exit_bits,
                     &program_thread_parked, &program_waiting, &frame_thread_hold,
                     &timer_thread_hold, &shell_hold, &frame_attempts, &threads_started,
                     &retrace_live, &retrace_latch, &window_created, &frame_hold,
                     &previous_frame_valid}) {
    word->store(0, kRelaxed);
  }
  // The one-byte flags need their own list, since an initializer list holds one element type.
  for (auto* flag : {&paused, &program_ended, &shutting_down}) flag->store(0, kRelaxed);
  auto_display.store(1, kRelaxed);
  error_pending.store(0, kRelaxed);
  program_wait_backstop_set(kProgramWaitBackstopMs);
}
