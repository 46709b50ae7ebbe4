// The console image in process, over pipes and a pseudo-terminal in place of standard output
// and input: the bytes printing writes, the lines the input statement reads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "console/console.h"
#include "console/console_input.h"
#include "console/console_output.h"
#include "core/output_flush.h"
#include "console/console_terminal.h"
#include "strings/cp437.h"
#include "console/input_statement.h"
#include "core/conv_memory.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "screen/cursor_colour.h"
#include "screen/image.h"
#include "screen/image_handles.h"
#include "screen/screen_init.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

namespace {

// Builds the text from exactly length bytes, with no terminator assumed, so NULs and code-page
// bytes survive the comparison.
std::string text_of(const StringDesc* s) {
  return std::string(reinterpret_cast<const char*>(s->text), size_t(s->length));
}

// Each test starts from reset run, memory, string and screen state, with the console writing into
// one pipe and reading from another; the test holds the other end of each.
class ConsoleIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_state_reset();
    auto_display = 0;
    conv_memory_reset();
    strings_init();
    screen_init();
    console_reset_for_test();
    console_input_reset();
    ASSERT_EQ(pipe(out_), 0);
    ASSERT_EQ(pipe(in_), 0);
    // The read end of the output pipe does not block, so written() stops as soon as the pipe is
    // empty instead of waiting for more.
    fcntl(out_[0], F_SETFL, O_NONBLOCK);
    terminal_fds_set_for_test(out_[1], in_[0]);
    dest_set(console_handle());
  }
  void TearDown() override {
    // Detaches the console from the descriptors before they are closed, and skips any end already
    // marked -1 by end_input; clearing error_pending keeps an error one test leaves out of the
    // next.
    terminal_fds_set_for_test(-1, -1);
    console_reset_for_test();
    console_input_reset();
    for (int fd : {out_[0], out_[1], in_[0], in_[1]}) {
      if (fd >= 0) close(fd);
    }
    error_pending = 0;
  }

  // What reached standard output so far.
  std::string written() {
    // Flushes what the console holds back, then drains the pipe until read gives 0 or -1 (empty),
    // so each call returns only the bytes since the previous call.
    console_flush();
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = read(out_[0], buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, size_t(n));
    return bytes;
  }
  void feed(const std::string& bytes) {
    ASSERT_EQ(write(in_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  void end_input() {
    // Closing the write end is what lets the reader see the input's end; -1 keeps TearDown from
    // closing it twice.
    close(in_[1]);
    in_[1] = -1;
  }
  static void print(const std::string& text, int32_t line_end) {
    print_bytes(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), line_end);
  }

  int out_[2] = {-1, -1};
  int in_[2] = {-1, -1};
};

// Decodes each table entry of one, two or three UTF-8 bytes to a code point by hand and checks
// that cp437_byte_of leads back to the same byte; byte 0 is expected to show as a space, so its
// way back is skipped.
TEST_F(ConsoleIoTest, EveryByteAsItsGlyphInUtf8) {
  for (int b = 0; b < 256; ++b) {
    const Utf8Char& c = kCp437Utf8[b];
    uint32_t cp = c.bytes[0];
    if (c.length == 2) cp = ((c.bytes[0] & 0x1F) << 6) | (c.bytes[1] & 0x3F);
    if (c.length == 3) {
      cp = ((c.bytes[0] & 0x0F) << 12) | ((c.bytes[1] & 0x3F) << 6) | (c.bytes[2] & 0x3F);
    }
    if (b == 0) {
      EXPECT_EQ(cp, uint32_t(' '));
      continue;
    }
    EXPECT_EQ(cp437_byte_of(cp), b) << "the way back of byte " << b;
  }
  EXPECT_EQ(cp437_byte_of(0x263A), 1);    // ☺
  EXPECT_EQ(cp437_byte_of(0x2588), 219);  // █
  EXPECT_EQ(cp437_byte_of(0x20AC), -1);   // € is not in the code page
}

TEST_F(ConsoleIoTest, PrintingIntoAPipe) {
  print("A\x80\x01\x7f", 1);
  // The tab pads to the next multiple of 8: after "ab" at column 2, six spaces reach column 8.
  print("ab\tc", 0);
  print("", 1);
  // Bell, home, clear and cursor moves have no place in plain text; both line ends break.
  print("x\a\x0b\x0c\x1c\x1d\x1e\x1fy", 1);
  // A CR and an LF inside the text each end a line in the pipe, giving three lines.
  print("1\r2\n3", 1);
  // Colours are set, but a pipe gets no escape sequences for them.
  colour_set(14, 1, 0, kColourFgGiven | kColourBgGiven);
  print("no colours", 1);
  EXPECT_EQ(written(),
            "A\xc3\x87\xe2\x98\xba\xe2\x8c\x82\n"
            "ab      c\n"
            "xy\n"
            "1\n2\n3\n"
            "no colours\n");
  const std::string long_line(200, 'w');
  // 200 bytes stay on one line in the pipe, wider than the image's rows.
  print_fit_check_length(int32_t(long_line.size()));
  print(long_line, 0);
  print_string(empty_string, 1);
  EXPECT_EQ(written(), long_line + "\n") << "the terminal's width is not the image's";
  EXPECT_TRUE(dest_image->to_console);
  EXPECT_EQ(dest_image->pixels[0], ' ') << "the image's cells stay as they were";
}

TEST_F(ConsoleIoTest, ColoursAndCursorSequencesOnATerminal) {
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  terminal_fds_set_for_test(slave, in_[0]);
  console_reset_for_test();
  dest_set(console_handle());
  print("plain", 1);
  colour_set(4, 2, 0, kColourFgGiven | kColourBgGiven);
  print("red on green", 0);
  colour_set(30, 0, 0, kColourFgGiven | kColourBgGiven);
  print("blinking yellow", 0);
  colour_set(7, 0, 0, kColourFgGiven | kColourBgGiven);
  print("\x0c", 1);
  // Only the foreground is given, so the background of the previous colour_set stays, as the 40 in
  // the expected bytes shows.
  colour_set(9, 0, 0, kColourFgGiven);
  print("\a", 0);
  console_output_finish();
  std::string bytes;
  char buffer[4096];
  // Reads until the pseudo-terminal has been quiet for 200 ms.
  for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 200) > 0;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, size_t(n));
  }
  close(master);
  close(slave);
  EXPECT_EQ(bytes,
            "plain\r\n"
            "\x1b[0;31;42mred on green"
            "\x1b[0;5;93;40mblinking yellow"
            "\x1b[0m\x1b[H\x1b[2J\r\n"
            "\x1b[0;94;40m\a"
            "\x1b[0m");
}

TEST_F(ConsoleIoTest, InputReadsLinesOfStandardInput) {
  int32_t a = 0;
  StringDesc* s = string_new(0, false);
  const InputVariable vars[] = {{kInputInt32, &a}, {kInputString, s}};
  // CR LF ends a line; UTF-8 comes in as code page 437; a NUL is a byte like any other.
  feed("oops\n12, caf\xc3\xa9 \xe2\x98\xba\r\n");
  // "oops" is no number, so the line is refused with "Redo from start" and the question repeats;
  // on a pipe the answer is not echoed, only a line end follows the prompt.
  input_values(kInputPromptGiven | kInputQuestion, string_literal_z("Two"), vars, 2);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(text_of(s), "caf\x82 \x01");
  feed(std::string("x\0y\n", 4));
  input_line(0, nullptr, s);
  EXPECT_EQ(text_of(s), std::string("x\0y", 3));
  feed("\n");
  input_line(kInputPromptGiven, string_literal_z("Empty: "), s);
  EXPECT_EQ(s->length, 0);
  EXPECT_EQ(written(), "Two? \nRedo from start\nTwo? \n\nEmpty: \n");
  EXPECT_FALSE(error_is_pending());
  string_free(s);
}

TEST_F(ConsoleIoTest, ReadingStandardInputFirstFlushesHeldBackFileOutput) {
  // Whoever answers on standard input may be reading the program's files.
  static int flushes;
  // A lambda without captures is needed to turn into a plain function pointer, so the counter is a
  // static rather than a captured local.
  flushes = 0;
  void (*count)() = [] { ++flushes; };
  output_flush_hook_add(count);
  StringDesc* s = string_new(0, false);
  feed("answer\n");
  input_line(0, nullptr, s);
  // Removed before the checks so the hook does not outlive this test.
  output_flush_hook_remove(count);
  EXPECT_EQ(text_of(s), "answer");
  EXPECT_GE(flushes, 1);
  string_free(s);
}

TEST_F(ConsoleIoTest, HeldBackLinesReachThePipeBeforeTheProgramWaits) {
  // A program that logs a line and then waits (a server at its accept loop, say): whoever
  // reads the pipe sees the line while the program waits, not at its end.
  print("listening", 1);
  output_flush();  // what every wait does first
  std::string raw;
  char buffer[256];
  // Reads the pipe directly rather than through written(), which would flush by itself and hide
  // whether output_flush delivered the line.
  for (ssize_t n; (n = read(out_[0], buffer, sizeof buffer)) > 0;) raw.append(buffer, size_t(n));
  EXPECT_EQ(raw, "listening\n");
}

TEST_F(ConsoleIoTest, AMebibyteLineAndALastLineWithoutItsEnd) {
  StringDesc* s = string_new(0, false);
  const std::string big(1 << 20, 'q');
  // The mebibyte is written from another thread because a write that large blocks until input_line
  // drains the pipe.
  std::thread writer([&] {
    feed(big + "\nlast");
    end_input();
  });
  input_line(0, nullptr, s);
  EXPECT_EQ(s->length, int32_t(big.size()));
  // The last line has no line end; the closed input ends it.
  input_line(0, nullptr, s);
  EXPECT_EQ(text_of(s), "last");
  writer.join();
  EXPECT_FALSE(error_is_pending());
  // A read after the end raises error 62 and leaves s untouched.
  input_line(0, nullptr, s);
  EXPECT_EQ(error_pending, 62u) << "the input ended";
  EXPECT_EQ(text_of(s), "last") << "the variable keeps its value";
  string_free(s);
}

TEST_F(ConsoleIoTest, StayOnLineWritesNoLineEndIntoAPipe) {
  StringDesc* s = string_new(0, false);
  feed("abc\n");
  // With the stay-on-line flag the answer adds no line end, so the "!" follows the prompt on the
  // same line.
  input_line(kInputStayOnLine | kInputPromptGiven, string_literal_z("> "), s);
  print("!", 1);
  EXPECT_EQ(written(), "> !\n");
  string_free(s);
}

}  // namespace
