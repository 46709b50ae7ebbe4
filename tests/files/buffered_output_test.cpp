// Printing to a file collects in a buffer: the bytes reach the file at every moment another
// reader could look, and an error the flushed bytes meet is raised by the statement that flushed.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "core/output_flush.h"
#include "files/chain.h"
#include "files/file_records.h"
#include "files/file_text.h"
#include "files/shell.h"
#include "files_fixture.h"
#include "input/key_ring.h"
#include "input/key_wait.h"
#include "numbers/timing.h"
#include "platform/clock.h"

namespace {

constexpr char kLine[] = "held back\r\n";

// The file as another program sees it.
std::string seen_by_another_program(const std::string& name) {
  FILE* cat = popen(("cat " + name).c_str(), "r");
  if (!cat) return "?";
  std::string bytes;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, cat)) > 0;)
    bytes.append(buffer, got);
  pclose(cat);
  return bytes;
}

class BufferedOutputTest : public FilesTest {
 protected:
  // Prints the line to file 1, opened for output on o.txt, and checks it is held back.
  void print_held_back() {
    open("o.txt", kOpenOutput, 1);
    file_print(1, lit("held back"), false, false, true);
    ASSERT_EQ(take_error(), 0u);
    ASSERT_EQ(read_file("o.txt"), "") << "printed bytes are held back";
  }
};

TEST_F(BufferedOutputTest, EveryMomentAnotherReaderCouldLookFlushes) {
  struct Rule {
    const char* name;
    void (*flush)();
  };
  const Rule rules[] = {
      {"close", [] { file_close(1, 1); }},
      {"a close of every file", [] { file_close(0, 0); }},
      {"the end of the run", [] { file_close_all(); }},
      {"seek", [] { file_seek(1, 1); }},
      {"length", [] { EXPECT_EQ(file_length(1), 11); }},
      {"end of file", [] { file_eof(1); }},
      {"lock", [] { file_lock(1, 0, 0, 0); }},
      {"unlock",
       [] {
         file_lock(1, 0, 0, 0);
         file_print(1, lit("held back"), false, false, true);
         ASSERT_EQ(read_file("o.txt"), kLine);
         file_unlock(1, 0, 0, 0);
       }},
      {"a read through another stream",
       [] {
         open("o.txt", kOpenBinary, 2);
         char first = 0;
         file_get_value(2, 1, true, &first, 1);
         EXPECT_EQ(first, 'h');
       }},
      {"a line read through another stream",
       [] {
         open("o.txt", kOpenInput, 2);
         StringDesc* line = string_new(0, false);
         file_line_input(2, line);
         EXPECT_EQ(text_of(line), "held back");
       }},
      {"a write through another stream",
       [] {
         open("o.txt", kOpenBinary, 2);
         file_put_value(2, 12, true, "+", 1);
       }},
      {"a print through another stream",
       [] {
         open("o.txt", kOpenAppend, 2);
         file_print(2, lit("more"), false, false, false);
       }},
      {"a shell command", [] { run_shell(lit("true"), 0); }},
      {"a program run", [] { run_program_value("/bin/true", {}); }},
      {"a chain", [] { chain_to_program(lit("no-such-program")); }},
      {"a wait for a key",
       [] {
         ring_put('k', 0x25);
         key_wait(false);
       }},
      {"a sleep",
       [] {
         platform_clock_virtual_set(true);
         sleep_for(1, true);
         platform_clock_virtual_set(false);
       }},
      {"a delay", [] { delay_for(0.001); }},
      {"the buffer filling up",
       [] {
         const std::string item(1000, 'f');
         for (int k = 0; k < 70; ++k) file_print(1, lit(item), false, false, false);
       }},
  };
  for (const Rule& rule : rules) {
    SCOPED_TRACE(rule.name);
    print_held_back();
    rule.flush();
    take_error();
    const std::string bytes = read_file("o.txt");
    EXPECT_EQ(bytes.substr(0, 11), kLine) << "another handle";
    EXPECT_EQ(seen_by_another_program("o.txt").substr(0, 11), kLine) << "another program";
    file_close_all();
    take_error();
    std::remove("o.txt");
  }
}

// A lock of another handle is met when the bytes go to the file: the statement that flushed
// raises 70, and the bytes it could not write are dropped.
TEST_F(BufferedOutputTest, AForeignLockIsMetByTheStatementThatFlushes) {
  print_held_back();
  const int other = ::open("o.txt", O_RDWR);
  ASSERT_GE(other, 0);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 100;
  ASSERT_EQ(fcntl(other, F_OFD_SETLK, &lock), 0);

  EXPECT_EQ(file_length(1), 0);
  EXPECT_EQ(take_error(), 70u) << "the length query flushed";
  EXPECT_EQ(read_file("o.txt"), "");
  file_print(1, lit("second"), false, false, true);
  EXPECT_EQ(take_error(), 0u) << "the print itself only collects";
  file_close(1, 1);
  EXPECT_EQ(take_error(), 70u) << "the close flushed";
  EXPECT_EQ(file_number_state(1), 0) << "closed all the same";

  // A wait flushes too, and its statement gets the error.
  print_held_back();
  output_flush();
  EXPECT_EQ(take_error(), 70u);
  lock.l_type = F_UNLCK;
  ASSERT_EQ(fcntl(other, F_OFD_SETLK, &lock), 0);
  ::close(other);
  file_print(1, lit("third"), false, false, true);
  file_close(1, 1);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(read_file("o.txt"), "third\r\n") << "what met the lock was dropped";
}

// A lock taken through another stream of the program comes after the bytes printed before it.
TEST_F(BufferedOutputTest, AnotherStreamsLockComesAfterWhatWasPrintedBeforeIt) {
  print_held_back();
  open("o.txt", kOpenBinary, 2);
  file_lock(2, 1, 100, kLockFirstGiven | kLockLastGiven);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(read_file("o.txt"), kLine);
  file_print(1, lit("locked out"), false, false, true);
  EXPECT_EQ(take_error(), 0u);
  file_close(1, 1);
  EXPECT_EQ(take_error(), 70u);
  EXPECT_EQ(read_file("o.txt"), kLine);
}

// A fatal end flushes before its box.
TEST_F(BufferedOutputTest, AFatalErrorFlushesFirst) {
  EXPECT_EXIT(
      {
        open("o.txt", kOpenOutput, 1);
        file_print(1, lit("held back"), false, false, true);
        raise_error(512);
      },
      ::testing::ExitedWithCode(0), "Critical Error #12");
  EXPECT_EQ(read_file("o.txt"), kLine);
}

}  // namespace
