// The page being built from the print statements, and when it goes to the printer.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "errors/errors.h"
#include "numbers/timing.h"
#include "printer/printer.h"
#include "printer/printer_spool.h"
#include "strings/cp437.h"
#include "strings/string_store.h"

namespace {

constexpr int32_t kZoneWidth = 14;
constexpr int32_t kTabWidth = 8;
// How long shutdown waits for the pages handed over before it reports them lost.
constexpr int32_t kShutdownWaitMs = 30'000;

// The program thread's printer statements and the frame thread's idle check.
std::mutex page_mutex;

struct Page {
  std::string bytes;  // code page 437; every finished line ends with LF
  int32_t lines = 0;  // finished lines
  int32_t column = 1;
  uint8_t line_ender = 0;  // 13 or 10 when the last byte ended the line: the other is its pair
  int64_t last_output_ms = 0;
};
Page page;
int32_t width = kPrinterDefaultWidth;
// Mirrors "the page has output" for the frame thread's check without the lock.
std::atomic<bool> pending{false};
std::atomic<int64_t> last_output{0};

// With the lock held: the page goes to the spooler, a partial line ended.
void flush_page() {
  if (!pending.load(std::memory_order_relaxed)) return;
  if (page.column > 1) page.bytes += '\n';
  std::string utf8;
  utf8.reserve(page.bytes.size() + page.bytes.size() / 2);
  for (const char c : page.bytes) {
    if (c == '\n') {
      utf8 += '\n';
    } else {
      const Utf8Char& glyph = kCp437Utf8[uint8_t(c)];
      utf8.append(reinterpret_cast<const char*>(glyph.bytes), glyph.length);
    }
  }
  printer_spool_submit(std::move(utf8));
  page.bytes.clear();
  page.lines = 0;
  page.column = 1;
  page.line_ender = 0;
  pending.store(false, std::memory_order_relaxed);
}

void end_line() {
  page.bytes += '\n';
  page.column = 1;
  page.line_ender = 0;
  pending.store(true, std::memory_order_relaxed);
  if (++page.lines >= kPrinterPageLines) flush_page();
}

void put_char(uint8_t c) {
  if (width != kPrinterNoWrap && page.column > width) end_line();
  // A LF in the text stands for the line end; byte 10 never reaches here.
  page.bytes += char(c);
  ++page.column;
  page.line_ender = 0;
  pending.store(true, std::memory_order_relaxed);
}

void put_byte(uint8_t c) {
  switch (c) {
    case 13:
    case 10:
      if (page.line_ender == 23 - c) {
        page.line_ender = 0;
      } else {
        end_line();
        page.line_ender = c;
      }
      return;
    case 12:
      flush_page();
      return;
    case 9:
      do put_char(' ');
      while ((page.column - 1) % kTabWidth != 0);
      return;
    default:
      put_char(c);
  }
}

// A page refused since the last printer statement is reported by this one, which then does
// nothing.
bool fault_reported() {
  const int32_t code = printer_spool_take_fault();
  if (code == 0) return false;
  raise_error(code);
  return true;
}

void mark_output() {
  const int64_t now = clock_ms();
  page.last_output_ms = now;
  last_output.store(now, std::memory_order_relaxed);
}

}  // namespace

void printer_print(const StringDesc* text, bool space_after, bool to_next_zone, bool line_end) {
  if (error_is_pending() || fault_reported()) return;
  std::lock_guard lock(page_mutex);
  for (int32_t k = 0; k < text->length; ++k) put_byte(text->text[k]);
  int32_t spaces = space_after ? 1 : 0;
  if (to_next_zone) {
    ++spaces;
    while ((page.column + spaces - 1) % kZoneWidth != 0) ++spaces;
  }
  if (width != kPrinterNoWrap && page.column + spaces > width + 1) {
    // The next zone lies beyond the line: it starts the next line.
    if (to_next_zone) {
      end_line();
      spaces = 0;
    }
  }
  for (int32_t k = 0; k < spaces; ++k) put_char(' ');
  if (line_end) end_line();
  mark_output();
}

void printer_print_using(StringDesc* picture, const UsingValue* values, int32_t count,
                         bool line_end) {
  if (error_is_pending() || fault_reported()) return;
  StringDesc* output = string_new(0, false);
  using_values(picture, values, count, output);
  const uint32_t held = error_pending.load(std::memory_order_relaxed);
  if (held != 0) {
    // What was formatted before the error still reaches the page; the error stays pending.
    error_pending.store(0, std::memory_order_relaxed);
    printer_print(output, false, false, false);
    error_pending.store(held, std::memory_order_relaxed);
  } else {
    printer_print(output, false, false, line_end);
  }
  string_free(output);
}

void printer_width(int32_t columns) {
  if (error_is_pending() || fault_reported()) return;
  if (columns < 1 || columns > kPrinterNoWrap) return raise_error(5);
  std::lock_guard lock(page_mutex);
  width = columns;
}

int32_t printer_column() {
  if (error_is_pending()) return 0;
  std::lock_guard lock(page_mutex);
  return page.column;
}

void printer_idle_check(int64_t now_ms) {
  if (!pending.load(std::memory_order_relaxed)) return;
  std::unique_lock lock(page_mutex, std::try_to_lock);
  if (!lock.owns_lock()) return;
  if (now_ms - page.last_output_ms >= kPrinterIdleFlushMs) flush_page();
}

bool printer_page_pending() {
  return pending.load(std::memory_order_relaxed);
}

int64_t printer_last_output_ms() {
  return last_output.load(std::memory_order_relaxed);
}

void printer_shutdown_flush() {
  {
    std::lock_guard lock(page_mutex);
    flush_page();
  }
  const bool idle = printer_spool_wait_idle(kShutdownWaitMs);
  if (printer_spool_take_fault() != 0) {
    std::fprintf(stderr, "Printer: a page was not printed (%s)\n",
                 printer_spool_last_failure().c_str());
  }
  if (!idle)
    std::fprintf(stderr, "Printer: pages still waiting for the printer were not printed\n");
}

void printer_reset() {
  std::lock_guard lock(page_mutex);
  page = Page{};
  width = kPrinterDefaultWidth;
  pending.store(false, std::memory_order_relaxed);
  last_output.store(0, std::memory_order_relaxed);
}
