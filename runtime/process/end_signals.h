// The signals that end a run from outside: SIGTERM (the desktop session ends), SIGHUP (the
// terminal closed) and SIGINT (Ctrl+C in that terminal).
#pragma once

// Installs the handlers. The first signal starts the same orderly end as the window's close
// button; the process then ends with status 128 + the signal's number. A signal that arrives
// once the end has begun ends the process at once, with 128 + its number.
void end_signals_install();

// True once a signal asked for the end (the frame thread then shuts down).
bool end_signal_received();

// The status of the orderly end: 128 + the signal that asked for it, 0 without one.
int end_signal_status();
