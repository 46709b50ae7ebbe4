// Text reads through read-ahead blocks: every statement sees what writes, seeks, locks and other
// programs did before it, positions stay exact, and lines that cross blocks come out whole.
#include <random>

#include "files/file_records.h"
#include "files/file_text.h"
#include "files/shell.h"
#include "files_fixture.h"

namespace {

std::string line_of(int32_t n) {
  StringDesc* line = string_new(0, false);
  file_line_input(n, line);
  return text_of(line);
}

TEST_F(FilesTest, ReadAheadGivesWayToWritesSeeksLocksAndOtherPrograms) {
  write_file("t.txt", "one\r\ntwo\r\nthree\r\nfour\r\n");
  open("t.txt", kOpenInput, 1);
  open("t.txt", kOpenBinary, 2);
  EXPECT_EQ(line_of(1), "one");
  EXPECT_EQ(stream_of(1).position, 5);
  EXPECT_EQ(file_seek_position(1), 6);

  file_put_value(2, 6, true, "TWO", 3);
  EXPECT_EQ(line_of(1), "TWO") << "a write through another stream of the file";

  file_lock(2, 11, 12, kLockFirstGiven | kLockLastGiven);
  ASSERT_EQ(take_error(), 0u);
  line_of(1);
  EXPECT_EQ(take_error(), 70u) << "another handle's lock";
  EXPECT_EQ(stream_of(1).position, 10);
  file_unlock(2, 11, 12, kLockFirstGiven | kLockLastGiven);
  EXPECT_EQ(line_of(1), "three");

  file_seek(1, 1);
  EXPECT_EQ(line_of(1), "one");
  ASSERT_EQ(run_shell_value(lit("printf 2 | dd of=t.txt bs=1 seek=5 conv=notrunc 2>/dev/null"), 0),
            0);
  EXPECT_EQ(line_of(1), "2WO") << "a command that changed the file";
  EXPECT_EQ(line_of(1), "three");
  EXPECT_EQ(line_of(1), "four");
  EXPECT_EQ(file_eof(1), -1);
  line_of(1);
  EXPECT_EQ(take_error(), 62u);

  // The file grows behind the end that was met: the next read finds the new line.
  file_put_value(2, 24, true, "five\r\n", 6);
  EXPECT_EQ(line_of(1), "five");
  EXPECT_EQ(take_error(), 0u);
}

// Lines of every length and line-end style, some far longer than a block, read back against the
// rule: bytes up to CR or LF, then the other half of a CR LF or LF CR pair.
TEST_F(FilesTest, LinesAcrossBlocksComeOutWholeAtExactPositions) {
  std::mt19937 random(12);
  const char* const kEnds[] = {"\r", "\n", "\r\n", "\n\r"};
  std::string bytes;
  std::vector<std::string> lines;
  std::vector<int64_t> ends;
  while (bytes.size() < (size_t(1) << 20)) {
    const size_t kind = random() % 8;
    const size_t length = kind == 0 ? 70000 + random() % 70000 : kind < 3 ? 0 : random() % 200;
    std::string line(length, 'a');
    for (char& c : line) c = char('A' + random() % 26);
    const std::string end = kEnds[random() % 4];
    // A lone line end followed by an empty line ended by its other half would read as one pair.
    if (line.empty() && !bytes.empty() && end[0] == (bytes.back() == '\r' ? '\n' : '\r')) continue;
    lines.push_back(line);
    bytes += line + end;
    ends.push_back(int64_t(bytes.size()));
  }
  write_file("long.txt", bytes);
  open("long.txt", kOpenInput, 1);
  for (size_t k = 0; k < lines.size(); ++k) {
    ASSERT_EQ(line_of(1), lines[k]) << "line " << k;
    ASSERT_EQ(stream_of(1).position, ends[k]) << "line " << k;
  }
  EXPECT_EQ(file_eof(1), -1);
  EXPECT_EQ(take_error(), 0u);

  // Characters and items read the same file through the same blocks.
  open("long.txt", kOpenInput, 2);
  const int64_t count = 100000;
  EXPECT_EQ(text_of(input_chars(int32_t(count), 2, true)), bytes.substr(0, size_t(count)));
  EXPECT_EQ(stream_of(2).position, count);
}

TEST_F(FilesTest, PrintWritesEachItemAtOnce) {
  open("p.txt", kOpenOutput, 1);
  open("p.txt", kOpenBinary, 2);
  const std::string big(10000, 'b');
  file_print(1, lit("ab"), true, true, false);
  EXPECT_EQ(read_file("p.txt"), "ab" + std::string(12, ' '));
  file_print(1, lit(big), false, false, true);
  EXPECT_EQ(read_file("p.txt"), "ab" + std::string(12, ' ') + big + "\r\n");
  EXPECT_EQ(stream_of(1).column, 1);
  // A lock of the other handle refuses the whole item; nothing of it is written.
  file_lock(2, 0, 0, 0);
  file_print(1, lit("x"), false, false, true);
  EXPECT_EQ(take_error(), 70u);
  EXPECT_EQ(read_file("p.txt").size(), 14 + big.size() + 2);
}

}  // namespace
