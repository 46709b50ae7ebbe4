// The console: an image that stands for the process's terminal, and runs with the console
// alone (no window, no X display).
#pragma once
#include <cstdint>

// Handle of the console image (negative), made on first use: a text image of 80 columns with
// to_console set. Printing to it (dest_set with the handle) writes to standard output.
int32_t console_handle();

// Start-up of a run with the console alone, after the rest of start-up and before the threads:
// the console becomes the screen (page 0, visible, destination and source), error boxes are
// asked on the terminal and the end prompt waits for a key there.
void console_only_start();
// True in a run with the console alone.
bool console_only();

// Writes what the console holds back (before the program waits, and at the end of the run).
void console_flush();

// The end of a run with the console alone: "Press any key to continue" and one key, when both
// standard input and output are a terminal; otherwise nothing (a program in a pipeline or
// writing to a file does not stop for a key). Returns early when shutdown begins.
void console_end_prompt();

// Test seam: forgets the console image and the run's console mode (the image table is reset
// with the rest of the runtime between tests).
void console_reset_for_test();
