// The clocks, the time-of-day value, the frame-rate limiter, sleeping and delays.
#pragma once
#include <cstdint>

// Milliseconds since the process started, on the monotonic wall clock.
int64_t clock_ms();

// Start-up: waits (busily) until the wall clock turns to a new second, then stores the clock
// reading and the milliseconds since local midnight of that instant into start_clock_ms and
// start_ms_of_day.
void clocks_align();

// Seconds since local midnight. Without an accuracy the value moves in steps of 1 / 18.2 s and
// is rounded to single precision; with one it moves in steps of accuracy seconds (error 5 for
// an accuracy that is not positive).
double timer_value(double accuracy, bool accuracy_given);

// Milliseconds on the clock_ms scale of the limiter's current schedule slot; 0 = not started.
extern double limit_last;

// Keeps the caller's loop at rate passes per second on a schedule that keeps its phase.
// Error 5 for a rate that is not positive or below one pass a minute.
void limit_rate(double rate);

// Waits until seconds have passed (without seconds, or for 0 or less: for ever), a key is
// pressed, an event handler has run or shutdown begins.
void sleep_for(int32_t seconds, bool seconds_given);

// Waits seconds (0 to 2,147,483.647, else error 5); key presses do not end it.
void delay_for(double seconds);
