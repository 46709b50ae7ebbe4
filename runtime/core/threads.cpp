// The program, timer and frame threads, and the shutdown the frame thread performs.
#include "core/threads.h"

#include <cmath>

#include "core/conv_memory.h"
#include "core/events.h"
#include "core/program_end.h"
#include "core/run_state.h"
#include "display/frame_build.h"
#include "files/file_statements.h"
#include "input/input_init.h"
#include "numbers/timing.h"
#include "platform/exit.h"
#include "platform/sleep.h"
#include "platform/thread.h"

namespace {

constexpr uint32_t kTimerIdleSleepMs = 8;

thread_local ThreadRole role = ThreadRole::main;
ProgramEntry program_entry = nullptr;

void program_thread() {
  role = ThreadRole::program;
  program_entry();
  // A program logic that runs off its end ends like one that ends itself.
  end_program();
}

void timer_thread() {
  role = ThreadRole::timer;
  uint32_t cycle = 0;
  while (!shutting_down.load(kRelaxed)) {
    if (timer_thread_hold.load(kRelaxed) == 1)
      timer_thread_hold.store(2, std::memory_order_release);
    if (timer_thread_hold.load(std::memory_order_acquire) != 0) {
      platform_sleep(0);
      continue;
    }
    if (!timers_scan(double(clock_ms()) * 0.001)) continue;
    if (!timers_running()) {
      // Nothing to time closely. A timer switched on meanwhile is started (its first due scan
      // only records the time) at most one idle sleep late.
      platform_sleep(kTimerIdleSleepMs);
      continue;
    }
    platform_sleep(++cycle % 4 == 0 ? 1 : 0);
  }
  thread_exit_bits.fetch_or(2, std::memory_order_release);
}

// A hold the frame thread answers while it waits in shutdown: it no longer builds frames or
// touches the tables, and a program thread waiting for the answer could never park.
void grant_holds() {
  if (frame_hold.load(kRelaxed) == 1) frame_hold.store(2, std::memory_order_release);
  if (frame_thread_hold.load(kRelaxed) == 1) frame_thread_hold.store(2, kRelaxed);
}

void frame_thread() {
  role = ThreadRole::frame;
  int32_t a = 0;
  for (;;) {
    if (frame_thread_hold.load(kRelaxed) == 1) {
      frame_thread_hold.store(2, std::memory_order_release);
      while (frame_thread_hold.load(std::memory_order_acquire) == 2) platform_sleep(1);
    }
    if (close_request.load(kRelaxed) != 0 && program_handles_close.load(kRelaxed) == 0) {
      shutdown_run();
    }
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
      platform_sleep(15);
      retrace_latch.store(1, kRelaxed);
      retrace_live.store(1, kRelaxed);
      platform_sleep(1);
      if (program_ended.load(kRelaxed)) {
        frame_thread_hold.store(2, kRelaxed);
        shutdown_run();
      }
      // No printer page is ever pending in this system, so the printer flush has nothing to do.
      a ^= 1;
    }
    if (shell != 0 || a != 0) {
      if (auto_display.load(std::memory_order_acquire) != 0) build_frame();
      frame_attempts.fetch_add(1, kRelaxed);
    }
    retrace_live.store(0, kRelaxed);
    if (shell_hold.load(kRelaxed) != 0 || a != 0) continue;
    lock_keys_sync();
  }
}

}  // namespace

ThreadRole thread_role() {
  return role;
}

void threads_start(ProgramEntry entry) {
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
        attention_pending.store(1, kRelaxed);
      } else {
        t.last = now;
      }
    }
    if (timer_thread_hold.load(kRelaxed) == 1) return false;
  }
  return true;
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

void shutdown_run() {
  shutting_down.store(1, kRelaxed);
  attention_pending.store(1, kRelaxed);
  while (thread_exit_bits.load(std::memory_order_acquire) != 3) {
    grant_holds();
    platform_sleep(16);
  }
  file_close_all();
  platform_exit(0);
}

bool thread_hold_request(std::atomic<int32_t>& hold, uint32_t limit_ms) {
  int32_t expected = 0;
  hold.compare_exchange_strong(expected, 1, kRelaxed);
  for (uint32_t waited = 0; waited < limit_ms; ++waited) {
    if (hold.load(std::memory_order_acquire) == 2) return true;
    platform_sleep(1);
  }
  return hold.load(std::memory_order_acquire) == 2;
}
