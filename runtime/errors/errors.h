// Numbered runtime errors, the fatal errors and the error dialog.
#pragma once
#include <atomic>
#include <cstdint>

#include "core/run_state.h"

// Part of start-up: makes show_error_dialog the checkpoint's report of a pending error, and
// memory exhaustion that no layer catches the fatal "Out of memory" (518) instead of a crash.
void errors_init();

// Fatal codes show their box and end the process with status 0; others become pending unless
// an error already is (codes below 1 count as 5).
void raise_error(int32_t code);

// Reports the pending error. Returns with it cleared when the user continues; otherwise ends
// the run (No parks the program thread, a critical error ends the process).
void show_error_dialog();

// True while an error is pending: the guard at the top of every runtime operation.
inline bool error_is_pending() { return error_pending.load(std::memory_order_relaxed) != 0; }

// Text and caption of a fatal code, or false when the code is not fatal.
bool error_fatal_texts(int32_t code, const char** text, const char** caption);
// Message of a pending code: its table text or "Unprintable error".
const char* error_message(uint32_t code);
