// The game's routines, shared between its files. Each ends its statements with their numbers.
#pragma once
#include <cstdint>

#include "process/statement.h"

// The turn screen: title block, compass of exits and help hint (statements 44-70).
void draw_turn_screen();
// The current location's text (75-90).
void describe_location();
// The lines of one location, from its entry statement to its return statement.
void location_text(int location);
// The lines of one location without their entry and return statements.
void location_lines(Routine& r, int location);
// Prompt, command, and the first matching rows of the command table (92-242).
void handle_command();
// The pin and the way out (337-346). Does not return.
[[noreturn]] void good_ending();
// The command typed at the prompt, with the countdown running (350-382). Does not return once
// the time is up.
StringDesc* read_timed_command();
// Test seam: called on the program thread after every pass of the timed prompt has presented
// its frame, with the key-hit code the pass took (0 for none); nullptr for none.
using PromptPassObserver = void (*)(int32_t code);
void prompt_pass_observer_set(PromptPassObserver observer);
// Out of time (385-390). Does not return.
[[noreturn]] void time_out_ending();
// The deadline set after the opening text: the clock's seconds since midnight plus the time.
double deadline_from_clock();
// Seconds left until the deadline, in whole milliseconds of the clock.
long double seconds_left();

// One key read, repeated until it gives a key, which is consumed.
void wait_for_key(Routine& r, int32_t stmt);
// Drops the keys already typed, then waits for a new one.
void wait_for_fresh_key(Routine& r, int32_t drop_stmt, int32_t wait_stmt);
