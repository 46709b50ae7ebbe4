// Run-state words shared between the program, timer, frame and window threads.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/wake.h"

// Every word has one writer per bit or value; readers poll. Relaxed ordering throughout; the
// OR/XOR updates are atomic read-modify-writes.
extern std::atomic<int32_t> attention_pending;      // program thread must call check_statement
extern std::atomic<uint8_t> paused;                 // bit 0 while the program is paused
extern std::atomic<uint8_t> program_ended;          // the run is to end; never cleared
extern std::atomic<uint8_t> shutting_down;          // shutdown has begun; never cleared
extern std::atomic<int32_t> close_request;          // bit 0 close button, bit 1 break key
extern std::atomic<int32_t> program_handles_close;  // the program sees close requests itself
extern std::atomic<int32_t> thread_exit_bits;       // bit 0 program parked, bit 1 timer done
extern std::atomic<int32_t> program_thread_parked;  // the program thread has stopped for good
extern std::atomic<int32_t> program_waiting;        // it sleeps in a wait with no limit
extern std::atomic<int32_t> frame_thread_hold;      // 0 run, 1 hold requested, 2 hold granted
extern std::atomic<int32_t> timer_thread_hold;      // same handshake for the timer thread
extern std::atomic<int32_t> shell_hold;             // 1 command started, -1 frames halted
extern std::atomic<int32_t> frame_attempts;         // frame steps of the frame thread; bit 3 blinks
extern std::atomic<int32_t> threads_started;        // workers exist: screen changes hold frames
extern std::atomic<int32_t> retrace_live;           // emulated vertical retrace
extern std::atomic<int32_t> retrace_latch;
extern std::atomic<uint32_t> start_clock_ms;   // clock at the second turned during start-up
extern std::atomic<uint32_t> start_ms_of_day;  // milliseconds since midnight at that instant
extern std::atomic<int32_t> window_created;
// Frame composition words shared by the screen operations and the frame builder.
extern std::atomic<int32_t> frame_hold;            // 0 run, 1 hold requested, 2 hold granted
extern std::atomic<int32_t> auto_display;          // 1 automatic, -1 switching to manual, 0 manual
extern std::atomic<int32_t> previous_frame_valid;  // 0: the next frame is built in full
// Code of the first error raised since the last dialog, 0 for none. Every runtime operation
// returns its neutral result at once while it is not 0.
extern std::atomic<uint32_t> error_pending;
// Statement number shown by the dialog; check_statement stores it before the dialog.
extern std::atomic<uint32_t> error_line;

constexpr auto kRelaxed = std::memory_order_relaxed;

// What the program thread's waits sleep on: signalled whenever attention is raised, a key
// arrives, a pause ends or shutdown begins.
extern WakeWord program_wake;
// What the frame thread sleeps on between passes and during shutdown: signalled when the run is
// to end and when a thread reports itself parked or finished.
extern WakeWord frame_wake;
// What the timer thread sleeps on: signalled when a hold is requested, a timer is switched on
// or changed (timers_changed), and when shutdown begins.
extern WakeWord timer_wake;

// Sleeps the program thread until program_wake is signalled after seen, or limit_ms have passed
// (negative: until a signal). A wait without a limit still looks again after a backstop of a
// quarter second, for a word some writer changed without a signal. Under the test clock a
// limited wait moves the clock instead of sleeping, as platform_sleep does.
void program_wait(uint32_t seen, int32_t limit_ms);
// Test seam: the backstop of program_wait in milliseconds; negative turns it off, so that a
// wait ends only by its signal or its own limit. run_state_reset restores the default.
constexpr int32_t kProgramWaitBackstopMs = 250;
void program_wait_backstop_set(int32_t ms);

// Sets attention_pending and wakes the program thread if it waits.
void attention_raise();
// Sets program_ended and wakes the frame thread, which ends the run.
void program_end_request();

// The program's close query: from now on the program handles close requests itself. Returns
// the close_request bits (bit 0 close button, bit 1 break key) and clears them.
int32_t close_request_take();

// Stops the program thread for good: marks it parked, then sleeps until the process ends.
[[noreturn]] void park_program_thread();

// Puts every run-state and frame-composition word back to its start value, with the pending
// error cleared: the state of a process that has not started its threads. For the in-process
// runs of tests and tools, which start the runtime again and again in one process.
void run_state_reset();
