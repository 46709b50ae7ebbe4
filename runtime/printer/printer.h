// The printer: print statements build pages of text that go to the system's default printer.
#pragma once
#include <cstdint>

#include "numbers/picture.h"

struct StringDesc;

// Lines on a page: a page of text at six lines per inch fits Letter and A4 with their margins.
constexpr int32_t kPrinterPageLines = 60;
// Columns of a line until the width statement changes it; 255 means no wrapping.
constexpr int32_t kPrinterDefaultWidth = 80;
constexpr int32_t kPrinterNoWrap = 255;
// A page waits this long after the last printer output before it is printed on its own.
constexpr int64_t kPrinterIdleFlushMs = 10'000;

// One item of a print statement to the printer: the text, one space after it (numbers), the
// spaces to the next print zone of 14 columns, and the line end. Byte 12 ejects the page, 13 and
// 10 end the line (a 13 10 or 10 13 pair once), 9 moves to the next tab stop of 8 columns; every
// other byte is a character of code page 437. A refused earlier page raises 25 here instead.
void printer_print(const StringDesc* text, bool space_after, bool to_next_zone, bool line_end);

// The picture-formatted print statement to the printer (see print_using).
void printer_print_using(StringDesc* picture, const UsingValue* values, int32_t count,
                         bool line_end);

// The printer's line width, 1-255 (255: lines never wrap); error 5 otherwise.
void printer_width(int32_t columns);

// The column the next character goes to, from 1.
int32_t printer_column();

// The frame thread's check, every pass and cheap when the printer is unused: a page with output
// on it that has had no printer output for kPrinterIdleFlushMs goes to the printer. Skipped
// while a printer statement is in progress.
void printer_idle_check(int64_t now_ms);

// True while the current page has output that has not gone to the printer yet.
bool printer_page_pending();

// Clock time of the last printer output (clock_ms scale), 0 before any.
int64_t printer_last_output_ms();

// Shutdown: the pending page goes to the printer, and the pages handed over are waited for; a
// page that could not be printed is reported on standard error, since no statement follows.
void printer_shutdown_flush();

// Empties the page and restores the width (start-up and tests).
void printer_reset();
