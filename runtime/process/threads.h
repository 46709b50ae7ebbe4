// The worker threads: program, timer and frame, and the orderly shutdown only the frame thread
// performs.
#pragma once
#include <atomic>
#include <cstdint>

// The program logic's entry routine, run on the program thread.
using ProgramEntry = void (*)();

// Starts the workers in order: program thread, timer thread, threads_started = 1, frame thread.
void threads_start(ProgramEntry entry);

// The timer thread's loop, until shutdown: it scans the timer table and sleeps until the next
// timer is due or the timer table, a hold or shutdown wakes it. Ends by reporting itself
// finished in thread_exit_bits.
void timer_thread_run();

// One pass of the timer thread over the timer table at the clock time now_s (seconds): marks
// the timers that are due. False when a hold request abandoned the scan.
bool timers_scan(double now_s);

// Milliseconds until the timer thread must scan again (1 to 1000): the time until the next
// running timer is due, 1 for a timer not yet started or not yet dispatched.
int32_t timers_due_in_ms(double now_s);

// The program's timer operations call this after switching a timer on or changing it, so the
// sleeping timer thread takes the change into account at once.
void timers_changed();

// True while some timer is on (in use, with a handler, state 1): only then does the timer
// thread poll closely.
bool timers_running();

// Writes the emulated BIOS tick count (18.2 per second since local midnight) for a clock
// reading in milliseconds.
void bios_ticks_update(uint32_t clock_ms_now);

// The start of shutdown: shutting_down, attention for the program thread, and every sleeping
// worker woken to notice it.
void shutdown_begin();

// Ends the run from the frame thread: shutting_down, then wait for the program thread to park
// and the timer thread to finish, close files, and end the process with status 0 (128 + the
// signal's number when a signal asked for the end).
[[noreturn]] void shutdown_run();
