// raise_error, the fatal and message tables, and the error dialog.
#include "errors/errors.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

#include "core/events.h"
#include "core/output_flush.h"
#include "core/run_state.h"
#include "platform/exit.h"
#include "platform/message_box.h"

namespace {

struct CodeText {
  int32_t code;
  const char* text;
};

// Pending errors and their messages, as the dialog names them.
constexpr CodeText kMessages[] = {
    {1, "NEXT without FOR"},
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {8, "Label not defined"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {12, "Illegal in direct mode"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {17, "Cannot continue"},
    {18, "Function not defined"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {26, "FOR without NEXT"},
    {27, "Out of paper"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {33, "Duplicate label"},
    {35, "Subprogram not defined"},
    {37, "Argument-count mismatch"},
    {38, "Array not defined"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {258, "Invalid handle"},
    {262, "Function unavailable in CIRRIX"},
    {300, "Memory region out of range"},
    {301, "Invalid size"},
    {302, "Source memory region out of range"},
    {303, "Destination memory region out of range"},
    {304, "Source and destination memory regions out of range"},
    {305, "Source memory has been freed"},
    {306, "Destination memory has been freed"},
    {307, "Memory already freed"},
    {308, "Memory has been freed"},
    {309, "Memory not initialized"},
    {310, "Source memory not initialized"},
    {311, "Destination memory not initialized"},
    {312, "Source and destination memory not initialized"},
    {313, "Source and destination memory have been freed"},
};

// Fatal codes other than the "Out of memory" range 502-518.
constexpr CodeText kFatalTexts[] = {
    {11, "Division by zero"},
    {256, "Out of stack space"},
    {257, "Out of memory"},
    {259, "Cannot find dynamic library file"},
    {260, "Sub/Function does not exist in dynamic library"},
    {261, "Sub/Function does not exist in dynamic library"},
    {263, "Paths/Filename illegal in CIRRIX"},
    {270, "_GL command called outside of SUB _GL's scope"},
    {271, "END/SYSTEM called within SUB _GL's scope"},
};

// Fatal code of memory that runs out where no store of the runtime answers for it with a code
// of its own ("Critical Error #18").
constexpr int32_t kErrMemoryExhausted = 518;

// Memory exhausted in a standard container of a layer without a store code of its own (the
// window, keyboard and network layers' tables) surfaces as an exception nobody catches: it ends
// with the fatal "Out of memory" box as every exhausted store does. Anything else aborts, as
// it would have.
[[noreturn]] void on_uncaught_exception() {
  if (const std::exception_ptr thrown = std::current_exception()) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
      raise_error(kErrMemoryExhausted);
    } catch (const std::length_error&) {
      raise_error(kErrMemoryExhausted);
    } catch (...) {
    }
  }
  std::abort();
}

// Captions of the out-of-memory codes, "Critical Error #2" to "Critical Error #18".
char oom_caption[32];
char dialog_text[256];
char dialog_caption[64];

}  // namespace

bool error_fatal_texts(int32_t code, const char** text, const char** caption) {
  if (code >= 502 && code <= 518) {
    std::snprintf(oom_caption, sizeof oom_caption, "Critical Error #%d", code - 500);
    *text = "Out of memory";
    *caption = oom_caption;
    return true;
  }
  for (const CodeText& entry : kFatalTexts) {
    if (entry.code == code) {
      *text = entry.text;
      *caption = code == 257 ? "Critical Error #1" : "Critical Error";
      return true;
    }
  }
  return false;
}

const char* error_message(uint32_t code) {
  for (const CodeText& entry : kMessages) {
    if (uint32_t(entry.code) == code) return entry.text;
  }
  return "Unprintable error";
}

void raise_error(int32_t code) {
  const char* text;
  const char* caption;
  if (error_fatal_texts(code, &text, &caption)) {
    output_flush();  // the files keep what the program printed
    message_box_show({caption, text, MessageButtons::ok, true, true});
    platform_exit(0);
  }
  if (error_pending.load(kRelaxed) != 0) return;
  if (code < 1) code = 5;
  error_pending.store(uint32_t(code), kRelaxed);
  attention_raise();
}

void errors_init() {
  checkpoint_error_reporter_set(show_error_dialog);
  std::set_terminate(on_uncaught_exception);
}

void show_error_dialog() {
  const uint32_t code = error_pending.load(kRelaxed);
  const bool critical = code >= 300 && code <= 313;
  std::snprintf(dialog_text, sizeof dialog_text, "Line:%u\n%s%s", error_line.load(kRelaxed),
                error_message(code), critical ? "" : "\nContinue?");
  std::snprintf(dialog_caption, sizeof dialog_caption, "%s%u",
                critical ? "Critical Error #" : "Unhandled Error #", code);
  if (critical) {
    output_flush();
    message_box_show({dialog_caption, dialog_text, MessageButtons::ok, false, true});
    platform_exit(0);
  }
  MessageAnswer answer =
      message_box_show({dialog_caption, dialog_text, MessageButtons::yes_no, true, false});
  if (answer == MessageAnswer::no) {
    program_ended.store(1, kRelaxed);
    park_program_thread();
  }
  error_pending.store(0, kRelaxed);
}
