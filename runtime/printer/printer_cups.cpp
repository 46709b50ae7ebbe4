// Pages to the default destination of CUPS, one job per page, as UTF-8 plain text.
#include <cups/cups.h>

#include <mutex>

#include "printer/printer_spool.h"

namespace {

std::mutex server_mutex;
// Read by the spooler thread and set from another thread, so it is only touched under
// server_mutex.
std::string server;  // "" : CUPS chooses

// Adds CUPS's last error text for this thread after the description when there is one; otherwise
// the description stands alone.
std::string failure(const char* what) {
  const char* detail = cupsLastErrorString();
  return std::string(what) + (detail && *detail ? std::string(": ") + detail : std::string());
}

}  // namespace

void printer_server_set(const std::string& s) {
  std::lock_guard lock(server_mutex);
  server = s;
}

bool printer_cups_send(const std::string& page, std::string* why) {
  {
    // CUPS keeps its server per thread: the spooler's own setting is made here.
    std::lock_guard lock(server_mutex);
    cupsSetServer(server.empty() ? nullptr : server.c_str());
  }
  // Asks CUPS for the user's or system's default destination; a null result means there is none to
  // print to.
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!dest) {
    *why = failure("no default printer");
    return false;
  }
  // Each failed step sets why and leaves sent false; a finish status up to
  // IPP_STATUS_OK_CONFLICTING counts as accepted.
  bool sent = false;
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, "Printer output", 0, nullptr);
  if (job <= 0) {
    *why = failure("the printer refused the job");
  } else if (cupsStartDocument(CUPS_HTTP_DEFAULT, dest->name, job, "page", CUPS_FORMAT_TEXT, 1) !=
             HTTP_STATUS_CONTINUE) {
    *why = failure("the printer refused the page");
    // A job that was created but whose document failed is cancelled so that it is not left open on
    // the server.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, job, 0);
  } else if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, page.data(), page.size()) !=
             HTTP_STATUS_CONTINUE) {
    *why = failure("the page was cut off on its way to the printer");
    // The open document is ended before the job is cancelled.
    cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name);
    cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, job, 0);
  } else if (cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name) > IPP_STATUS_OK_CONFLICTING) {
    *why = failure("the printer did not take the page");
  } else {
    sent = true;
  }
  // The destination is freed on every path once it has been obtained.
  cupsFreeDests(1, dest);
  return sent;
}
