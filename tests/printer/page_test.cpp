// The page the print statements build: line ends, wrapping, zones, tabs, page breaks, the idle
// flush, code page 437 as UTF-8, and a refused page reported at the next statement.
#include <string>

#include "printer_fixture.h"

namespace {

std::string lines(int32_t from, int32_t to) {
  std::string out;
  for (int32_t i = from; i <= to; ++i) out += "line " + std::to_string(i) + "\n";
  return out;
}

TEST_F(PrinterPageTest, NothingLeavesBeforeThePageEndsOrIdles) {
  print("HELLO");
  EXPECT_TRUE(printer_page_pending());
  // One millisecond short of the idle limit, so the page must stay pending.
  printer_idle_check(printer_last_output_ms() + kPrinterIdleFlushMs - 1);
  EXPECT_TRUE(pages().empty());
  flush_idle();
  EXPECT_FALSE(printer_page_pending());
  EXPECT_EQ(pages(), std::vector<std::string>{"HELLO\n"});
  // Nothing is pending now, so this idle flush must send nothing.
  flush_idle();
  EXPECT_EQ(pages().size(), 1u) << "an empty page is not sent";
}

TEST_F(PrinterPageTest, PageEjectEndsThePageAndAPartLine) {
  print("first");
  // The eject ends page one after its part line "A"; "B" begins the next page.
  print(
      "A\x0c"
      "B",
      false);
  // The first eject ends the page "B\n"; the second finds an empty page, so exactly two pages
  // result.
  print("\x0c\x0c", false);
  EXPECT_EQ(pages(), (std::vector<std::string>{"first\nA\n", "B\n"}))
      << "an eject on an empty page feeds nothing";
  EXPECT_EQ(printer_column(), 1);
}

TEST_F(PrinterPageTest, AFullPageGoesOutAndTheNextStarts) {
  // The page fills after kPrinterPageLines lines and leaves; the one extra line stays pending
  // until the shutdown flush.
  for (int32_t i = 1; i <= kPrinterPageLines + 1; ++i) print("line " + std::to_string(i));
  auto got = pages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], lines(1, kPrinterPageLines));
  EXPECT_TRUE(printer_page_pending());
  printer_shutdown_flush();
  got = pages();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], lines(kPrinterPageLines + 1, kPrinterPageLines + 1));
}

TEST_F(PrinterPageTest, LineEndsTabsAndControlBytes) {
  struct Case {
    std::string text;
    std::string page;
  };
  // CR LF and LF CR are each one line end, but CR CR is two. A tab moves to the next multiple of
  // eight: after seven characters one space, after eight a full eight. The four-byte case needs an
  // explicit length because of its zero byte.
  const Case cases[] = {
      {"X\r\nY\n\rZ", "X\nY\nZ\n"},
      {"X\r\rY", "X\n\nY\n"},
      {"X\n\nY", "X\n\nY\n"},
      {"\tA", "        A\n"},
      {"1234567\tA", "1234567 A\n"},
      {"12345678\tA", "12345678        A\n"},
      // Other control bytes are characters of code page 437; byte 0 a space.
      {std::string("\x01\x00\x7f\x08", 4), "\u263A \u2302\u25D8\n"},
      {"\xB0\xC9\xCD\xBB\xE1\xE3\xF8\xFF", "\u2591\u2554\u2550\u2557\u00DF\u03C0\u00B0\u00A0\n"},
  };
  // Each case is flushed on its own, so the last page is that case's text alone.
  for (const Case& c : cases) {
    print(c.text);
    flush_idle();
    const auto got = pages();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), c.page) << "text " << c.text;
  }
}

TEST_F(PrinterPageTest, LinesWrapAtTheWidth) {
  // At width 10, the 25 letters wrap as 10, 10 and 5. "0123456789" fills a line exactly, and
  // print("", true) adds one empty line.
  printer_width(10);
  print("abcdefghijKLMNOPQRSTuvwxy");
  print("0123456789");
  print("", true);
  printer_width(kPrinterNoWrap);
  const std::string wide(300, 'w');
  print(wide);
  flush_idle();
  EXPECT_EQ(pages(),
            std::vector<std::string>{"abcdefghij\nKLMNOPQRST\nuvwxy\n0123456789\n\n" + wide + "\n"})
      << "ten characters fill a line of ten without an empty line after them";
}

// Zones start at columns 1, 15 and 29. "AB" ends at column 3 and moves to 15; "-5" ends at 17 and
// moves to 29, where "C" goes.
TEST_F(PrinterPageTest, ItemsMoveToPrintZonesOfFourteen) {
  const auto item = [](const char* t, bool space, bool zone, bool end) {
    printer_print(string_literal_z(t), space, zone, end);
  };
  item("AB", false, true, false);
  EXPECT_EQ(printer_column(), 15);
  item("-5", true, true, false);
  EXPECT_EQ(printer_column(), 29);
  item("C", false, false, true);
  // Fourteen characters leave the column at 15. The next zone, 29, lies beyond width 20, so the
  // line ends and "x" starts the next.
  printer_width(20);
  item("12345678901234", false, true, false);
  item("x", false, false, true);
  flush_idle();
  EXPECT_EQ(pages(), std::vector<std::string>{"AB            -5            C\n"
                                              "12345678901234\nx\n"})
      << "a zone beyond the width starts the next line";
}

TEST_F(PrinterPageTest, WidthOutsideOneTo255IsError5) {
  // Zero, negatives, 256 and both int32 extremes each raise error 5 on their own.
  for (const int32_t w : {0, -1, 256, INT32_MIN, INT32_MAX}) {
    printer_width(w);
    EXPECT_EQ(error_pending, 5u) << w;
    error_pending = 0;
  }
  // At width 1, each character wraps onto its own line.
  printer_width(1);
  print("ab");
  flush_idle();
  EXPECT_EQ(pages(), std::vector<std::string>{"a\nb\n"});
}

TEST_F(PrinterPageTest, FormattedPrintingUsesThePicture) {
  // " ###" gives 9 as "   9" and "##.###" gives 59.5 as "59.500".
  const UsingValue values[] = {UsingValue::of_single(9), UsingValue::of_single(59.5f)};
  printer_print_using(string_literal_z(" ###:##.###"), values, 2, true);
  // 1 fills "[##]" as "[ 1]". The picture then repeats for the string, printing "[" before the
  // string in a numeric field raises 13.
  const UsingValue bad[] = {UsingValue::of_int64(1), UsingValue::of_string(string_literal_z("x"))};
  printer_print_using(string_literal_z("[##]"), bad, 2, true);
  EXPECT_EQ(error_pending, 13u);
  error_pending = 0;
  flush_idle();
  EXPECT_EQ(pages(), std::vector<std::string>{"   9:59.500\n[ 1][\n"})
      << "the text before the error is printed, without its line end";
}

TEST_F(PrinterPageTest, NothingIsPrintedWhileAnErrorIsPending) {
  // While error 7 is pending, printer_width(0), which would otherwise raise 5, does nothing, and
  // print adds no page.
  error_pending = 7;
  print("lost");
  printer_width(0);
  EXPECT_EQ(error_pending, 7u);
  error_pending = 0;
  EXPECT_FALSE(printer_page_pending());
}

TEST_F(PrinterPageTest, ARefusedPageIsError25AtTheNextPrinterStatement) {
  {
    // The mutex is shared with capture_page, which the spooler calls.
    std::lock_guard lock(captured.mutex);
    captured.refuse = true;
  }
  print("page one\x0c", false);
  // The refusal must have happened before refuse is cleared, or page one could still be accepted.
  ASSERT_TRUE(printer_spool_wait_idle(60'000));
  {
    std::lock_guard lock(captured.mutex);
    captured.refuse = false;
  }
  print("not printed");
  EXPECT_EQ(error_pending, 25u);
  EXPECT_FALSE(printer_page_pending()) << "the statement that reports the fault prints nothing";
  error_pending = 0;
  // printer_width is a printer statement too; it must not report the fault again.
  printer_width(40);
  EXPECT_EQ(error_pending, 0u) << "the fault is reported once";
  print("page two\x0c", false);
  EXPECT_EQ(pages(), std::vector<std::string>{"page two\n"});
}

TEST_F(PrinterPageTest, ShutdownReportsAPageItCouldNotPrint) {
  {
    std::lock_guard lock(captured.mutex);
    captured.refuse = true;
  }
  print("last words");
  // Shutdown has no later statement to report error 25 to, so it writes to stderr. The capture
  // checks for "not printed" and for the sender's reason.
  testing::internal::CaptureStderr();
  printer_shutdown_flush();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("not printed"), std::string::npos) << err;
  EXPECT_NE(err.find("refused by the test"), std::string::npos) << err;
  EXPECT_FALSE(printer_page_pending());
}

}  // namespace
