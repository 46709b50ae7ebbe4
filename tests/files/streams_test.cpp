// File numbers, opening rules, share modes, byte-range locks, positions and end of file.
#include "files/file_records.h"
#include "files/net_hooks.h"
#include "files/file_text.h"
#include "files_fixture.h"
#include "strings/string_ops.h"

namespace {

TEST_F(FilesTest, FreeNumbersAndNumbersThatCannotBeOpened) {
  // The lowest unbound number is returned. With 1 and 3 open after 2 is closed, the result is 2.
  EXPECT_EQ(file_free_number(), 1);
  open("a.dat", kOpenBinary, 1);
  open("b.dat", kOpenBinary, 2);
  open("c.dat", kOpenBinary, 3);
  file_close(2, 1);
  EXPECT_EQ(file_free_number(), 2);

  // Numbers below 1 are refused with 52. A number already bound is refused with 55.
  for (int32_t n : {0, -1}) {
    open("d.dat", kOpenBinary, n);
    EXPECT_EQ(take_error(), 52u) << n;
  }
  open("d.dat", kOpenBinary, 3);
  EXPECT_EQ(take_error(), 55u);
  // Closing a number that names nothing does nothing.
  file_close(9, 1);
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(FilesTest, OpenFailuresMapToErrorsAndLeaveNothingBehind) {
  std::filesystem::create_directory("sub");
  struct Case {
    const char* name;
    int32_t mode;
    uint32_t error;
  };
  // A missing file maps to 53, a missing directory to 76, and a directory opened for input to 70.
  const Case cases[] = {
      {"missing.txt", kOpenInput, 53},
      {"nodir/x.txt", kOpenOutput, 76},
      {"sub", kOpenInput, 70},
      {"sub\\missing.txt", kOpenInput, 53},
  };
  // Every failure must leave number 4 unbound, so the lowest free number stays 1.
  for (const Case& c : cases) {
    open(c.name, c.mode, 4);
    EXPECT_EQ(take_error(), c.error) << c.name;
    EXPECT_EQ(file_number_state(4), 0) << c.name;
    EXPECT_EQ(file_free_number(), 1) << c.name;
  }
  // Backslashes are path separators.
  write_file("sub/there.txt", "x");
  open("sub\\there.txt", kOpenInput, 4);
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(FilesTest, OutputTruncatesAndAppendStartsAtTheEnd) {
  write_file("log.txt", "hello");
  open("log.txt", kOpenOutput, 1);
  EXPECT_EQ(file_length(1), 0);
  file_close(1, 1);
  EXPECT_EQ(read_file("log.txt"), "");

  write_file("log.txt", "hello");
  open("log.txt", kOpenAppend, 1);
  // Places count from 1, so appending to five bytes starts at place 6.
  EXPECT_EQ(file_seek_position(1), 6);
  file_print(1, lit("!"), false, false, true);
  file_close(1, 1);
  EXPECT_EQ(read_file("log.txt"), "hello!\r\n");
  EXPECT_EQ(take_error(), 0u);
}

// A leading byte 26 marks the end: EOF is true at once, and a line read raises 62 and leaves the
// line empty.
TEST_F(FilesTest, InputFileStartingWithByte26IsAtItsEndAtOnce) {
  write_file("eof.txt",
             "\x1A"
             "after");
  open("eof.txt", kOpenInput, 1);
  EXPECT_EQ(file_eof(1), -1);
  StringDesc* line = string_new(0, false);
  file_line_input(1, line);
  EXPECT_EQ(take_error(), 62u);
  EXPECT_EQ(line->length, 0);

  write_file("plain.txt", "x");
  open("plain.txt", kOpenInput, 2);
  EXPECT_EQ(file_eof(2), 0);
  EXPECT_EQ(stream_of(2).position, 0);
}

TEST_F(FilesTest, RandomRecordLengthDefaultsTo128AndZeroIsRefused) {
  open("r.dat", kOpenRandom, 1);
  EXPECT_EQ(stream_of(1).record_length, 128);
  // Mode 0 with a record length given opens in random mode. A length of 0 or below is refused with
  // 5, and the number stays unbound.
  open("r2.dat", 0, 2, 16, true);
  EXPECT_EQ(stream_of(2).mode, kModeRandom);
  EXPECT_EQ(stream_of(2).record_length, 16);
  for (int64_t length : {int64_t(0), int64_t(-5)}) {
    open("r3.dat", kOpenRandom, 3, length, true);
    EXPECT_EQ(take_error(), 5u) << length;
    EXPECT_EQ(file_number_state(3), 0);
  }
}

TEST_F(FilesTest, LegacyModeLetters) {
  write_file("in.txt", "x");
  const struct {
    const char* letter;
    uint8_t mode;
  } cases[] = {{"r", kModeRandom},
               {"B", kModeBinary},
               {"input", kModeInput},
               {"O", kModeOutput},
               {"a", kModeOutput}};
  int32_t n = 1;
  // Each number is closed again after its letter is checked, so the next case opens on a fresh
  // number.
  for (const auto& c : cases) {
    file_open_legacy(lit(c.letter), n, lit("in.txt"), 0, false);
    ASSERT_EQ(take_error(), 0u) << c.letter;
    EXPECT_EQ(stream_of(n).mode, c.mode) << c.letter;
    file_close(n++, 1);
  }
  for (const char* bad : {"", "X"}) {
    file_open_legacy(lit(bad), 1, lit("in.txt"), 0, false);
    EXPECT_EQ(take_error(), 54u) << bad;
  }
}

// A random file that cannot be had for reading and writing is opened read-only, or failing
// that write-only. Another handle's share mode is what refuses the access here.
TEST_F(FilesTest, RandomFilesFallBackToReadOnlyThenWriteOnly) {
  write_file("shared.dat", "0123456789");
  // Number 1 opened for input with lock 4 denies writers, so the random open on 2 can only get
  // read access, and a write through it fails with 75. file_close(0, 0) ends number 1 before the
  // next case reopens it.
  file_open(lit("shared.dat"), kOpenInput, 0, 4, 1, 0, false);  // lock write
  ASSERT_EQ(take_error(), 0u);
  open("shared.dat", kOpenRandom, 2);
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(stream_of(2).readable, 1);
  EXPECT_EQ(stream_of(2).writable, 0);
  file_put_value(2, 1, true, "x", 1);
  EXPECT_EQ(take_error(), 75u);
  file_close(0, 0);

  // Lock 3 denies readers, so the random open falls back to write-only.
  file_open(lit("shared.dat"), kOpenOutput, 0, 3, 1, 0, false);  // lock read
  ASSERT_EQ(take_error(), 0u);
  open("shared.dat", kOpenRandom, 2);
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(stream_of(2).readable, 0);
  EXPECT_EQ(stream_of(2).writable, 1);
  file_close(0, 0);

  // With an access clause there is no fallback.
  file_open(lit("shared.dat"), kOpenInput, 0, 4, 1, 0, false);
  // An explicit access argument turns off the fallback, so the denied open fails with 70.
  file_open(lit("shared.dat"), kOpenRandom, 1, 0, 2, 0, false);
  EXPECT_EQ(take_error(), 70u);
}

TEST_F(FilesTest, ShareModesOfOtherHandles) {
  write_file("s.dat", "data");
  struct Case {
    int32_t first_mode, first_lock, second_mode;
    uint32_t error;
  };
  // Lock codes follow the row comments: 0 none, 1 shared, 2 read and write denied, 3 read denied,
  // 4 write denied.
  const Case cases[] = {
      {kOpenBinary, 2, kOpenInput, 70},  // lock read write: nobody else
      {kOpenInput, 4, kOpenOutput, 70},  // lock write: no writers
      {kOpenInput, 4, kOpenInput, 0},    // ... readers welcome
      {kOpenOutput, 3, kOpenInput, 70},  // lock read: no readers
      {kOpenBinary, 1, kOpenBinary, 0},  // shared
      {kOpenInput, 0, kOpenInput, 0},   {kOpenOutput, 0, kOpenInput, 0},
  };
  for (const Case& c : cases) {
    write_file("s.dat", "data");
    file_open(lit("s.dat"), c.first_mode, 0, c.first_lock, 1, 0, false);
    ASSERT_EQ(take_error(), 0u);
    open("s.dat", c.second_mode, 2);
    EXPECT_EQ(take_error(), c.error) << c.first_mode << " " << c.first_lock;
    file_close(0, 0);
  }
  // A later opener that denies what an earlier one does is refused too.
  file_open(lit("s.dat"), kOpenInput, 0, 0, 1, 0, false);
  // The new handle denies reading, which number 1 already does, so it is refused even though it
  // comes second.
  file_open(lit("s.dat"), kOpenBinary, 0, 3, 2, 0, false);
  EXPECT_EQ(take_error(), 70u);
}

TEST_F(FilesTest, ByteRangeLocksKeepOtherHandlesOut) {
  write_file("b.dat", std::string(100, 'x'));
  open("b.dat", kOpenBinary, 1);
  open("b.dat", kOpenBinary, 2);
  // Bytes 1 to 10 are locked by number 1. Number 2 is refused reads and writes inside that range
  // and is allowed at byte 11.
  file_lock(1, 1, 10, kLockFirstGiven | kLockLastGiven);
  ASSERT_EQ(take_error(), 0u);
  file_put_value(2, 5, true, "y", 1);
  EXPECT_EQ(take_error(), 70u);
  char c = 0;
  file_get_value(2, 8, true, &c, 1);
  EXPECT_EQ(take_error(), 70u);
  file_put_value(2, 11, true, "y", 1);
  EXPECT_EQ(take_error(), 0u);
  file_put_value(1, 5, true, "z", 1);
  EXPECT_EQ(take_error(), 0u) << "the holder itself may write";
  file_lock(1, 5, 6, kLockFirstGiven | kLockLastGiven);
  EXPECT_EQ(take_error(), 70u) << "overlapping its own lock";

  // An unlock must name exactly the range that was locked: 1 to 11 fails, 1 to 10 succeeds.
  file_unlock(1, 1, 11, kLockFirstGiven | kLockLastGiven);
  EXPECT_EQ(take_error(), 70u) << "a range that is not locked";
  file_unlock(1, 1, 10, kLockFirstGiven | kLockLastGiven);
  ASSERT_EQ(take_error(), 0u);
  file_put_value(2, 5, true, "y", 1);
  EXPECT_EQ(take_error(), 0u);

  // Byte places start at 1, so a first byte of 0 is an illegal call (5). With no flags the lock
  // covers the whole file.
  file_lock(1, 0, 3, kLockFirstGiven | kLockLastGiven);
  EXPECT_EQ(take_error(), 5u);
  file_lock(1, 0, 0, 0);  // the whole file
  ASSERT_EQ(take_error(), 0u);
  file_put_value(2, 90, true, "y", 1);
  EXPECT_EQ(take_error(), 70u);
}

TEST_F(FilesTest, RandomLocksCountInRecordsAndTextFilesLockWhole) {
  write_file("r.dat", std::string(100, 'x'));
  open("r.dat", kOpenRandom, 1, 10, true);
  open("r.dat", kOpenBinary, 2);
  // With 10-byte records, record 3 covers byte places 21 to 30 counted from 1. The binary handle
  // is therefore refused at 21 and 30 and let through at 20 and 31.
  file_lock(1, 3, 0, kLockFirstGiven);  // record 3: bytes 20-29
  ASSERT_EQ(take_error(), 0u);
  for (int64_t byte : {21, 30}) {
    file_put_value(2, byte, true, "y", 1);
    EXPECT_EQ(take_error(), 70u) << byte;
  }
  for (int64_t byte : {20, 31}) {
    file_put_value(2, byte, true, "y", 1);
    EXPECT_EQ(take_error(), 0u) << byte;
  }
  file_unlock(1, 3, 0, kLockFirstGiven);
  // With only the last record given, the lock runs from record 1, covering places 1 to 20, so
  // place 20 is refused.
  file_lock(1, 0, 2, kLockLastGiven);  // records 1 to 2
  file_put_value(2, 20, true, "y", 1);
  EXPECT_EQ(take_error(), 70u);

  write_file("t.txt", "abc");
  open("t.txt", kOpenInput, 3);
  open("t.txt", kOpenBinary, 4);
  // On a file opened for input the given range is ignored and the whole file is locked, so place 3
  // is refused.
  file_lock(3, 2, 2, kLockFirstGiven | kLockLastGiven);  // still the whole file
  char c;
  file_get_value(4, 3, true, &c, 1);
  EXPECT_EQ(take_error(), 70u);
}

TEST_F(FilesTest, PositionsSeeksAndLocationByMode) {
  write_file("data.bin", std::string(1000, 'x'));
  open("data.bin", kOpenRandom, 1, 10, true);
  // Seeking to record 3 of 10-byte records puts the zero-based byte position at (3 - 1) * 10 = 20,
  // and LOC reports the record number 3.
  file_seek(1, 3);
  EXPECT_EQ(stream_of(1).position, 20);
  EXPECT_EQ(file_seek_position(1), 3);
  EXPECT_EQ(file_loc(1), 3);
  file_seek(1, 0);
  EXPECT_EQ(take_error(), 63u);

  open("data.bin", kOpenBinary, 2);
  // Binary places count from 1: place 5 is byte position 4, and LOC reports that position.
  file_seek(2, 5);
  EXPECT_EQ(stream_of(2).position, 4);
  EXPECT_EQ(file_seek_position(2), 5);
  EXPECT_EQ(file_loc(2), 4);

  open("data.bin", kOpenInput, 3);
  EXPECT_EQ(file_loc(3), 1);
  // For an input file LOC is the position divided by 128, rounded up, and at least 1. For example,
  // 129 gives 2 and 300 gives 3.
  const int64_t positions[][2] = {{1, 1}, {128, 1}, {129, 2}, {300, 3}};
  for (const auto& p : positions) {
    stream_of(3).position = p[0];
    EXPECT_EQ(file_loc(3), p[1]) << p[0];
  }
  EXPECT_EQ(file_length(3), 1000);
  stream_of(3).position = 1000;
  EXPECT_EQ(file_eof(3), -1);
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(FilesTest, UnboundAndNegativeNumbersNameNothing) {
  file_length(7);
  EXPECT_EQ(take_error(), 52u);
  file_eof(7);
  EXPECT_EQ(take_error(), 52u);
  file_seek(7, 1);
  EXPECT_EQ(take_error(), 52u);
  file_loc(7);
  EXPECT_EQ(take_error(), 52u);
  // Without the network layer a negative number names nothing either.
  const NetFileHooks saved = net_file_hooks();
  // With every network hook cleared, negative numbers fail with 52 like any unbound number. The
  // saved hooks are restored afterwards.
  net_file_hooks_set(NetFileHooks{});
  file_length(-2);
  EXPECT_EQ(take_error(), 52u);
  file_close(-2, 1);
  EXPECT_EQ(take_error(), 52u);
  file_print(-2, lit("x"), false, false, false);
  EXPECT_EQ(take_error(), 52u);
  net_file_hooks_set(saved);
}

TEST_F(FilesTest, StreamIndexesAreReusedButSerialsNever) {
  open("a.dat", kOpenBinary, 1);
  const int32_t index = file_stream(1);
  const int64_t serial = stream_of(1).serial;
  file_close(1, 1);
  // Number 5 lands on the stream slot that number 1 freed, yet it gets a larger serial, so old
  // bindings can tell the two files apart.
  open("b.dat", kOpenBinary, 5);
  EXPECT_EQ(file_stream(5), index);
  EXPECT_GT(stream_of(5).serial, serial);
  EXPECT_EQ(stream_of(5).file_number, 5);
}

}  // namespace
