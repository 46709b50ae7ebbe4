// Text reads through read-ahead blocks: every statement sees what writes, seeks, locks and other
// programs did before it, positions stay exact, and lines that cross blocks come out whole.
#include <dirent.h>

#include <fstream>
#include <random>

#include "files/file_records.h"
#include "files/file_text.h"
#include "files/number_scan.h"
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

TEST_F(FilesTest, PrintJoinsEachItemWithItsSpacesAndLineEnd) {
  open("p.txt", kOpenOutput, 1);
  const std::string big(100000, 'b');
  file_print(1, lit("ab"), true, true, false);
  file_print(1, lit(big), false, false, true);
  file_print(1, lit("c"), false, false, true);
  EXPECT_EQ(stream_of(1).column, 1);
  EXPECT_EQ(stream_of(1).position, int64_t(14 + big.size() + 2 + 3));
  file_close(1, 1);
  EXPECT_EQ(read_file("p.txt"), "ab" + std::string(12, ' ') + big + "\r\nc\r\n");
}

// A lock of another handle met while reading: what was read whole before it is delivered, and a
// read that cannot finish takes nothing.
TEST_F(FilesTest, LinesMeetingAnotherHandlesLockAreNeitherLostNorCut) {
  write_file("t.txt", "one\r\ntwo\r\nthree\r\n");
  open("t.txt", kOpenInput, 1);
  open("t.txt", kOpenBinary, 2);
  EXPECT_EQ(line_of(1), "one");

  // The byte after the line end of "two" (its LF) is locked: the line is whole all the same.
  file_lock(2, 10, 10, kLockFirstGiven | kLockLastGiven);
  ASSERT_EQ(take_error(), 0u);
  StringDesc* line = string_new(0, false);
  file_line_input(1, line);
  EXPECT_EQ(take_error(), 70u);
  EXPECT_EQ(text_of(line), "two");
  // Still locked: the next read is refused before it takes anything.
  file_line_input(1, line);
  EXPECT_EQ(take_error(), 70u);
  EXPECT_EQ(text_of(line), "two");
  file_unlock(2, 10, 10, kLockFirstGiven | kLockLastGiven);
  EXPECT_EQ(line_of(1), "three") << "the pair of the open line end is taken first";
  EXPECT_EQ(take_error(), 0u);

  // A lock inside the line refuses the whole line and leaves the position.
  file_seek(1, 6);
  file_lock(2, 8, 8, kLockFirstGiven | kLockLastGiven);
  file_line_input(1, line);
  EXPECT_EQ(take_error(), 70u);
  EXPECT_EQ(text_of(line), "two") << "unchanged";
  EXPECT_EQ(stream_of(1).position, 5);
  file_unlock(2, 8, 8, kLockFirstGiven | kLockLastGiven);
  EXPECT_EQ(line_of(1), "two");

  // Items and numbers keep what was read whole in the same way.
  write_file("i.txt", "abc\r\n42\r\nx\r\n");
  open("i.txt", kOpenInput, 3);
  open("i.txt", kOpenBinary, 4);
  file_lock(4, 5, 5, kLockFirstGiven | kLockLastGiven);
  file_input_string(3, line);
  EXPECT_EQ(take_error(), 70u);
  EXPECT_EQ(text_of(line), "abc");
  file_unlock(4, 5, 5, kLockFirstGiven | kLockLastGiven);
  file_lock(4, 9, 9, kLockFirstGiven | kLockLastGiven);
  EXPECT_EQ(file_input_number(3, kNumberFloat), 42);
  EXPECT_EQ(take_error(), 70u);
  file_unlock(4, 9, 9, kLockFirstGiven | kLockLastGiven);
  file_input_string(3, line);
  EXPECT_EQ(text_of(line), "x");
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(FilesTest, ARefusedBinaryReadOfAnySizeTakesNothing) {
  const int64_t size = 3 << 20;
  write_file("b.dat", std::string(size_t(size), 'b'));
  open("b.dat", kOpenBinary, 1);
  open("b.dat", kOpenBinary, 2);
  file_lock(2, 2 << 20, 2 << 20, kLockFirstGiven | kLockLastGiven);
  ASSERT_EQ(take_error(), 0u);
  for (const int32_t count : {10, int32_t(size)}) {
    file_seek(1, 2 << 20);  // the locked byte is the first one read
    if (count > 10) file_seek(1, 1);
    const int64_t before = stream_of(1).position;
    StringDesc* got = input_chars(count, 1, true);
    EXPECT_EQ(take_error(), 70u) << count;
    EXPECT_EQ(got->length, 0) << count;
    EXPECT_EQ(stream_of(1).position, before) << count;
  }
  file_unlock(2, 2 << 20, 2 << 20, kLockFirstGiven | kLockLastGiven);
  EXPECT_EQ(input_chars(int32_t(size), 1, true)->length, size);
  EXPECT_EQ(take_error(), 0u);
}

// Whether every child of this process has ended (is a zombie not yet reaped).
bool children_ended() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return false;
  bool all = true;
  while (dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream children(std::string("/proc/self/task/") + task->d_name + "/children");
    for (int pid; children >> pid;) {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      const size_t close = text.rfind(')');
      if (close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z') {
        all = false;
      }
    }
  }
  closedir(tasks);
  return all;
}

TEST_F(FilesTest, ACommandThatRanWithoutWaitingIsSeenOnceItHasEnded) {
  write_file("t.txt", "one\r\ntwo\r\n");
  open("t.txt", kOpenInput, 1);
  run_shell(lit("sleep 0.5; printf 2 | dd of=t.txt bs=1 seek=5 conv=notrunc 2>/dev/null"),
            kShellNoWait);
  // Read while the command still sleeps: the whole file is read ahead now.
  EXPECT_EQ(line_of(1), "one");
  ASSERT_EQ(read_file("t.txt"), "one\r\ntwo\r\n") << "the command wrote too soon";
  ASSERT_TRUE(eventually([] { return read_file("t.txt") == "one\r\n2wo\r\n"; }));
  ASSERT_TRUE(eventually(children_ended));
  EXPECT_EQ(line_of(1), "2wo");
  EXPECT_EQ(take_error(), 0u);
}

// Memory for a read-ahead block that cannot be had ends the run with the file layer's own
// fatal error.
bool refuse_blocks = false;

}  // namespace

void* operator new[](std::size_t size) {
  if (refuse_blocks && size == 65536) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

TEST_F(FilesTest, NoMemoryForAReadAheadBlockEndsWithError505) {
  write_file("t.txt", "one\r\n");
  // Streams keep their block for the next file opened on them: the last one here is new.
  const int32_t fresh = stream_count() + 1;
  for (int32_t n = 1; n <= fresh; ++n) open("t.txt", kOpenInput, n);
  EXPECT_EXIT(
      {
        refuse_blocks = true;
        line_of(fresh);
      },
      ::testing::ExitedWithCode(0), "Critical Error #5\nOut of memory");
}

}  // namespace
