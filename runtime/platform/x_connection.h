// What happens when a connection to the X display is lost.
#pragma once
#include <atomic>

struct _XDisplay;

// Installs the process's X I/O error handler, before any connection is opened. The first
// thread that finds a connection lost ends the process at once with kExitDisplayLost (no exit
// handlers run: they would tear the window down under the other threads); any other thread
// that finds one lost meanwhile waits for the end.
void platform_x_connection_guard();

// A connection whose loss the process survives: lost is set, and every later Xlib call on the
// connection returns at once. Call right after opening it; at most a few connections.
void platform_x_connection_survivable(_XDisplay* display, std::atomic<bool>* lost);

// Runs before the process ends for a lost display, on the thread that found it lost: output
// held back for files reaches them (registered by the layer that holds it back).
void platform_x_lost_flush_set(void (*flush)());
