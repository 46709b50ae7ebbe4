// The running process prints pages on its own: the frame thread's check sends a page after ten
// seconds without printer output, and shutdown sends the page still pending.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/events.h"
#include "core/run_state.h"
#include "platform/clock.h"
#include "printer/printer.h"
#include "printer/printer_spool.h"
#include "process/runtime_main.h"
#include "strings/string_store.h"

using namespace std::chrono_literals;

namespace {

bool page_to_stderr(const std::string& page, std::string*) {
  std::fprintf(stderr, "PRINTED[%s]", page.c_str());
  return true;
}

void checkpoint_while(bool (*condition)()) {
  while (condition()) {
    std::this_thread::sleep_for(1ms);
    if (attention_pending.load()) check_statement(10);
  }
}

void printing_program() {
  printer_print(string_literal_z("idle page"), false, false, true);
  checkpoint_while([] { return printer_page_pending(); });
  printer_print(string_literal_z("last page"), false, false, false);
  close_request.fetch_or(1);
  checkpoint_while([] { return true; });
}

TEST(PrinterInTheRunDeathTest, IdlePageAndShutdownPageArePrinted) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        runtime_prepare(0, nullptr);
        printer_sender_set(page_to_stderr);
        threads_start(printing_program);
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (!printer_page_pending() && std::chrono::steady_clock::now() < limit)
          std::this_thread::sleep_for(1ms);
        // Ten seconds without printer output pass at once.
        platform_clock_advance(kPrinterIdleFlushMs + 1);
        std::this_thread::sleep_for(20s);
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "PRINTED\\[idle page\n\\]PRINTED\\[last page\n\\]");
}

}  // namespace
