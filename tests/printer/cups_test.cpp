// Printing through a real CUPS scheduler that the test starts on its own port: the pages as
// the printer's device got them, and error 25 for a refused job, a printer that went away and a
// scheduler that does not run.
#include <cstdlib>

#include "cups_scheduler.h"
#include "printer_fixture.h"
#include "support/eventually.h"

namespace {

CupsScheduler* scheduler = nullptr;

class PrinterCupsTest : public PrinterTest {
 protected:
  static void SetUpTestSuite() {
    // The default destination comes from the scheduler, not from the caller's environment.
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    scheduler = new CupsScheduler;
    std::string why;
    start_ok = scheduler->start(&why);
    start_failure = why;
  }
  static void TearDownTestSuite() {
    scheduler->stop();
    delete scheduler;
    scheduler = nullptr;
    printer_server_set("");
  }
  void SetUp() override {
    ASSERT_TRUE(start_ok) << start_failure;
    PrinterTest::SetUp();
    printer_sender_set(nullptr);
    printer_server_set(scheduler->server());
    ASSERT_TRUE(scheduler->add_default_queue());
    already = scheduler->printed().size();
  }

  // The pages printed since the test began, once count of them are there.
  std::vector<std::string> printed(size_t count) {
    std::vector<std::string> all;
    EXPECT_TRUE(eventually([&] { return (all = scheduler->printed()).size() >= already + count; }))
        << "pages printed: " << all.size() - already;
    return std::vector<std::string>(all.begin() + long(std::min(already, all.size())), all.end());
  }

  // A page ended by an eject, then the next printer statement.
  void eject_and_print_again() {
    print("a page\x0c", false);
    ASSERT_TRUE(printer_spool_wait_idle(60'000));
    print("next");
  }

  static inline bool start_ok = false;
  static inline std::string start_failure;
  size_t already = 0;
};

TEST_F(PrinterCupsTest, PagesReachThePrinterAsUtf8TextPageByPage) {
  print(
      "Report \xB0\xB1\xB2 \x9C"
      "5");
  print("end of page one\x0c", false);
  for (int32_t i = 1; i <= kPrinterPageLines; ++i) print(std::to_string(i));
  print("left for shutdown");
  printer_shutdown_flush();
  const auto pages = printed(3);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], "Report \u2591\u2592\u2593 \u00A35\nend of page one\n");
  std::string full;
  for (int32_t i = 1; i <= kPrinterPageLines; ++i) full += std::to_string(i) + "\n";
  EXPECT_EQ(pages[1], full);
  EXPECT_EQ(pages[2], "left for shutdown\n");
  EXPECT_EQ(error_pending, 0u);
}

TEST_F(PrinterCupsTest, AnIdlePageIsPrintedByTheFrameThreadsCheck) {
  print("idle");
  flush_idle();
  EXPECT_EQ(printed(1), std::vector<std::string>{"idle\n"});
}

TEST_F(PrinterCupsTest, FailuresAreError25AtTheNextPrinterStatement) {
  struct Case {
    const char* what;
    std::string admin;  // run after the page has begun
    std::string server;
  };
  const Case cases[] = {
      {"a queue that refuses jobs", "cupsreject funhouse", scheduler->server()},
      {"the printer went away mid-page", "lpadmin -x funhouse", scheduler->server()},
      {"no scheduler answers", "", "127.0.0.1:1"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(scheduler->add_default_queue());
    printer_server_set(c.server);
    print("begun", false);
    if (!c.admin.empty()) {
      ASSERT_TRUE(scheduler->admin(c.admin));
    }
    eject_and_print_again();
    EXPECT_EQ(error_pending, 25u) << c.what;
    error_pending = 0;
    EXPECT_FALSE(printer_page_pending()) << c.what;
  }
  printer_server_set(scheduler->server());
  EXPECT_TRUE(scheduler->printed().size() == already) << "no failed page was printed";
}

}  // namespace
