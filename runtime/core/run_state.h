// Run-state words shared between the program, timer, frame and window threads.
#pragma once
#include <atomic>
#include <cstdint>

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

constexpr auto kRelaxed = std::memory_order_relaxed;

// The program's close query: from now on the program handles close requests itself. Returns
// the close_request bits (bit 0 close button, bit 1 break key) and clears them.
int32_t close_request_take();

// Stops the program thread for good: marks it parked, then sleeps until the process ends.
[[noreturn]] void park_program_thread();

// Puts every run-state and frame-composition word back to its start value, with the pending
// error cleared: the state of a process that has not started its threads. For the in-process
// runs of tests and tools, which start the runtime again and again in one process.
void run_state_reset();
