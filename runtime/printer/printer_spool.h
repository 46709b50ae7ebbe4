// The spooler: finished pages go to the printer on a thread of their own, so that a slow or
// unreachable print server never holds up the program or the frame thread.
#pragma once
#include <cstdint>
#include <string>

// Hands a page (UTF-8 text, lines ended by LF) to the spooler thread, started on first use.
void printer_spool_submit(std::string page);

// The code of a page that could not be printed since the last call (25), or 0; clears it.
int32_t printer_spool_take_fault();

// Waits until every page handed over has been printed or refused, for at most limit_ms
// (negative: no limit). True when nothing is left.
bool printer_spool_wait_idle(int32_t limit_ms);

// Why the last page was refused ("" when none was), for the report at shutdown.
std::string printer_spool_last_failure();

// Sends one page; false with the reason when it was not accepted. The default sends to the
// default destination of CUPS as plain text.
using PrinterSender = bool (*)(const std::string& page, std::string* why);

// Test seam: another sender (null restores CUPS).
void printer_sender_set(PrinterSender sender);

// Test seam: the CUPS server ("host:port") the spooler asks; "" leaves the choice to CUPS.
void printer_server_set(const std::string& server);

// The CUPS sender: one job with one text/plain document on the default destination.
bool printer_cups_send(const std::string& page, std::string* why);
