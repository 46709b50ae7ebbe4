// Lines from standard input for the input statement on the console.
#pragma once
#include <string>

enum class ConsoleLine { ok, end };

// The next line of standard input, up to LF (a CR before it is dropped), decoded from UTF-8 to
// code page 437. Waits with a checkpoint about every 25 ms (pause, events, shutdown). end when
// the input ended (or is closed) before any byte of a line; a last line without LF is a line.
// A line longer than 256 MiB keeps its first 256 MiB.
ConsoleLine console_line_read(std::string* line);

// Forgets bytes read ahead (tests that change standard input).
void console_input_reset();

// True when standard input is a terminal (which echoes what is typed).
bool console_input_is_terminal();
