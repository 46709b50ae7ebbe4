// Shared set-up of the printer tests: fresh stores, an empty page, no error pending, and a
// sender that keeps the pages in place of a printer.
#pragma once
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "errors/errors.h"
#include "printer/printer.h"
#include "printer/printer_spool.h"
#include "strings/string_store.h"
#include "support/stores_init.h"

// Pages the sender took, and whether it refuses the next ones.
struct CapturedPages {
  std::mutex mutex;
  std::vector<std::string> pages;
  bool refuse = false;
};
inline CapturedPages captured;

inline bool capture_page(const std::string& page, std::string* why) {
  std::lock_guard lock(captured.mutex);
  if (captured.refuse) {
    *why = "refused by the test";
    return false;
  }
  captured.pages.push_back(page);
  return true;
}

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stores_init_for_test();
    settle();
    printer_reset();
    error_pending = 0;
    attention_pending = 0;
  }
  void TearDown() override {
    settle();
    printer_reset();
    error_pending = 0;
  }

  // Waits for the spooler and forgets what it was left with.
  static void settle() {
    ASSERT_TRUE(printer_spool_wait_idle(60'000));
    printer_spool_take_fault();
  }

  static void print(const std::string& text, bool line_end = true) {
    printer_print(string_literal(text.data(), uint32_t(text.size())), false, false, line_end);
  }
  // The page now pending goes out as after ten idle seconds.
  static void flush_idle() { printer_idle_check(printer_last_output_ms() + kPrinterIdleFlushMs); }
};

// A printer test that captures the pages in place of CUPS.
class PrinterPageTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    printer_sender_set(capture_page);
    std::lock_guard lock(captured.mutex);
    captured.pages.clear();
    captured.refuse = false;
  }
  void TearDown() override {
    PrinterTest::TearDown();
    printer_sender_set(nullptr);
  }
  static std::vector<std::string> pages() {
    EXPECT_TRUE(printer_spool_wait_idle(60'000));
    std::lock_guard lock(captured.mutex);
    return captured.pages;
  }
};
