// The program, timer and frame threads, and the shutdown the frame thread performs.
#include "process/threads.h"

#include <cmath>

#include "core/conv_memory.h"
#include "core/events.h"
#include "core/run_state.h"
#include "core/thread_roles.h"
#include "display/frame_build.h"
#include "files/file_statements.h"
#include "input/input_init.h"
#include "numbers/timing.h"
#include "platform/exit.h"
#include "platform/sleep.h"
#include "platform/thread.h"
#include "printer/printer.h"
#include "process/end_signals.h"
#include "process/program_end.h"

namespace {

// A held timer thread looks again this often in case the release came without a signal.
constexpr int32_t kTimerHeldWaitMs = 16;
// With no timer on the timer thread still looks this often, for timers switched on without
// timers_changed.
constexpr int32_t kTimerIdleWaitMs = 1000;

ProgramEntry program_entry = nullptr;

void program_thread() {
  thread_role_set(ThreadRole::program);
  program_entry();
  // A program logic that runs off its end ends like one that ends itself.
  end_program();
}

void timer_thread() {
  thread_role_set(ThreadRole::timer);
  timer_thread_run();
}

// A hold the frame thread answers while it waits in shutdown: it no longer builds frames or
// touches the tables, and a program thread waiting for the answer could never park.
void grant_holds() {
  if (frame_hold.load(kRelaxed) == 1) frame_hold.store(2, std::memory_order_release);
  if (frame_thread_hold.load(kRelaxed) == 1) frame_thread_hold.store(2, kRelaxed);
}

void frame_thread() {
  thread_role_set(ThreadRole::frame);
  int32_t a = 0;
  bool quiet = false;
  for (;;) {
    if (frame_thread_hold.load(kRelaxed) == 1) {
      frame_thread_hold.store(2, std::memory_order_release);
      while (frame_thread_hold.load(std::memory_order_acquire) == 2) platform_sleep(1);
    }
    if (close_request.load(kRelaxed) != 0 && program_handles_close.load(kRelaxed) == 0) {
      shutdown_run();
    }
    if (end_signal_received()) shutdown_run();
    bios_ticks_update(uint32_t(clock_ms()));
    const int32_t shell = shell_hold.load(kRelaxed);
    if (shell == -1) {
      platform_sleep(64);
      continue;
    }
    if (shell != 0) {
      // One last frame before the external command takes over. Only a command that is still
      // running is halted: the program may already have stored 0 after a short command.
      int32_t expected = shell;
      shell_hold.compare_exchange_strong(expected, -1, kRelaxed);
    } else {
      // While the program thread sleeps in a wait with no limit, or has stopped for good (the
      // end prompt), nothing reads the retrace or the tick count between frames: a pass then is
      // one sleep and a frame attempt, with the lock keys, at the same rate of frames. Each
      // sleep costs the process a wake-up.
      quiet = program_thread_parked.load(kRelaxed) != 0 || program_waiting.load(kRelaxed) != 0;
      // The run's end and close requests cut the pass short.
      const uint32_t seen = frame_wake.seen();
      if (!program_ended.load(kRelaxed) && close_request.load(kRelaxed) == 0 &&
          !end_signal_received()) {
        frame_wake.wait(seen, quiet ? 2 * 16 : 15);
      }
      if (!quiet) {
        retrace_latch.store(1, kRelaxed);
        retrace_live.store(1, kRelaxed);
        platform_sleep(1);
      }
      if (program_ended.load(kRelaxed)) {
        frame_thread_hold.store(2, kRelaxed);
        shutdown_run();
      }
      a = quiet ? 1 : a ^ 1;
      // Hands an idle page to the printer's own thread: the print server is never waited for.
      printer_idle_check(clock_ms());
    }
    if (shell != 0 || a != 0) {
      if (auto_display.load(std::memory_order_acquire) != 0) build_frame();
      frame_attempts.fetch_add(1, kRelaxed);
    }
    retrace_live.store(0, kRelaxed);
    if (shell_hold.load(kRelaxed) != 0 || (a != 0 && !quiet)) continue;
    lock_keys_sync();
  }
}

}  // namespace

void timer_thread_run() {
  while (!shutting_down.load(kRelaxed)) {
    const uint32_t seen = timer_wake.seen();
    if (timer_thread_hold.load(kRelaxed) == 1)
      timer_thread_hold.store(2, std::memory_order_release);
    if (timer_thread_hold.load(std::memory_order_acquire) != 0) {
      timer_wake.wait(seen, kTimerHeldWaitMs);
      continue;
    }
    const double now = double(clock_ms()) * 0.001;
    if (!timers_scan(now)) continue;
    // Sleeps until the next timer is due, to the millisecond, or until a timer is switched on,
    // a hold is requested or shutdown begins.
    timer_wake.wait(seen, timers_due_in_ms(now));
  }
  thread_exit_bits.fetch_or(2, std::memory_order_release);
  frame_wake.signal();
}

void threads_start(ProgramEntry entry) {
  end_signals_install();
  program_entry = entry;
  platform_thread_start(program_thread);
  platform_thread_start(timer_thread);
  threads_started.store(1, kRelaxed);
  platform_thread_start(frame_thread);
}

bool timers_scan(double now) {
  const int32_t count = timer_count.load(kRelaxed);
  for (int32_t i = 0; i < count; ++i) {
    TimerEntry& t = TimerTable[i];
    if (t.in_use && t.handler != 0 && t.state == 1 && t.pending.load(kRelaxed) == 0 &&
        now - t.last > t.interval) {
      if (t.last != 0) {
        // A timer that fell a whole interval or more behind fires once, not once per interval.
        t.last += t.interval;
        if (std::fabs(now - t.last) >= t.interval) t.last = now;
        t.pending.store(1, kRelaxed);
        attention_raise();
      } else {
        t.last = now;
      }
    }
    if (timer_thread_hold.load(kRelaxed) == 1) return false;
  }
  return true;
}

int32_t timers_due_in_ms(double now) {
  double due = kTimerIdleWaitMs / 1000.0;
  const int32_t count = timer_count.load(kRelaxed);
  for (int32_t i = 0; i < count; ++i) {
    const TimerEntry& t = TimerTable[i];
    if (!(t.in_use && t.handler != 0 && t.state == 1)) continue;
    // A fired timer waits for its dispatch, which signals the timer thread.
    if (t.pending.load(kRelaxed) != 0) continue;
    // A timer not yet started is started at the next scan.
    if (t.last == 0) return 1;
    const double left = t.last + t.interval - now;
    if (left < due) due = left;
  }
  // The scan fires a timer once more than its interval has passed: one millisecond after due.
  const double ms = std::floor(due * 1000) + 1;
  return ms < 1 ? 1 : ms > kTimerIdleWaitMs ? kTimerIdleWaitMs : int32_t(ms);
}

void timers_changed() {
  timer_wake.signal();
}

bool timers_running() {
  const int32_t count = timer_count.load(kRelaxed);
  for (int32_t i = 0; i < count; ++i) {
    const TimerEntry& t = TimerTable[i];
    if (t.in_use && t.handler != 0 && t.state == 1) return true;
  }
  return false;
}

void bios_ticks_update(uint32_t clock_ms_now) {
  const uint32_t t =
      (clock_ms_now - start_clock_ms.load(kRelaxed) + start_ms_of_day.load(kRelaxed)) % 86'400'000u;
  const uint32_t ticks = uint32_t(double(t) * 0.0182);
  conv_word(kBiosTickCount).store(uint16_t(ticks), kRelaxed);
  std::atomic_ref<uint8_t>(ConvMemory[kBiosTickCount + 2]).store(uint8_t(ticks >> 16), kRelaxed);
}

void shutdown_begin() {
  shutting_down.store(1, kRelaxed);
  attention_raise();
  timer_wake.signal();
}

void shutdown_run() {
  shutdown_begin();
  for (;;) {
    const uint32_t seen = frame_wake.seen();
    grant_holds();
    if (thread_exit_bits.load(std::memory_order_acquire) == 3) break;
    // A hold requested meanwhile is granted at the next look.
    frame_wake.wait(seen, 16);
  }
  printer_shutdown_flush();
  file_close_all();
  platform_exit(end_signal_status());
}
