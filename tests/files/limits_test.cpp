// Extreme numbers from a program: file numbers up to 2^31 - 1, lock ranges beyond 64-bit byte
// offsets, binary reads that meet the end of the file, and stores that cannot grow.
#include <climits>
#include <sys/resource.h>

#include "files/file_records.h"
#include "files/file_text.h"
#include "files_fixture.h"

namespace {

TEST_F(FilesTest, FileNumbersUpToTheLargestTakeNoRoomOfTheirOwn) {
  for (int32_t n : {INT32_MAX, 100000000, 3}) {
    std::string name = "f";
    name += std::to_string(n) + ".dat";
    open(name, kOpenBinary, n);
    ASSERT_EQ(take_error(), 0u) << n;
    EXPECT_EQ(file_number_state(n), 1);
    EXPECT_EQ(stream_of(n).file_number, n);
  }
  file_put_string(INT32_MAX, 0, false, lit("top"));
  file_close(INT32_MAX, 1);
  EXPECT_EQ(read_file("f2147483647.dat"), "top");
  EXPECT_EQ(file_number_state(INT32_MAX), 0);
  EXPECT_EQ(file_free_number(), 1);
  open("g.dat", kOpenBinary, 1);
  open("h.dat", kOpenBinary, 2);
  EXPECT_EQ(file_free_number(), 4);
  open("f3.dat", kOpenBinary, 3);
  EXPECT_EQ(take_error(), 55u);
  EXPECT_EQ(file_number_state(INT32_MIN), -2);
}

TEST_F(FilesTest, LockRangesBeyondByteOffsetsAreBadArguments) {
  write_file("r.dat", std::string(64, 'x'));
  // Records of 2^24 bytes: record 2^40 + 1 starts at 2^64, which wraps round to byte 0.
  open("r.dat", kOpenRandom, 1, int64_t(1) << 24, true);
  open("r.dat", kOpenBinary, 2);
  ASSERT_EQ(take_error(), 0u);
  const int64_t wraps = (int64_t(1) << 40) + 1;
  struct Case {
    int64_t first, last;
  };
  const Case cases[] = {{wraps, 1}, {wraps, wraps}, {INT64_MAX, INT64_MAX}, {1, INT64_MAX}};
  for (const Case& c : cases) {
    file_lock(1, c.first, c.last, kLockFirstGiven | kLockLastGiven);
    EXPECT_EQ(take_error(), 5u) << c.first << " TO " << c.last;
    file_unlock(1, c.first, c.last, kLockFirstGiven | kLockLastGiven);
    EXPECT_EQ(take_error(), 5u) << c.first << " TO " << c.last;
  }
  // Nothing was locked on the way: the other handle writes the first record.
  file_put_value(2, 1, true, "y", 1);
  EXPECT_EQ(take_error(), 0u);

  // Bytes: the largest last byte is a whole range; a first byte that far out cannot be locked.
  file_lock(2, 1, INT64_MAX, kLockFirstGiven | kLockLastGiven);
  EXPECT_EQ(take_error(), 0u);
  file_unlock(2, 1, INT64_MAX, kLockFirstGiven | kLockLastGiven);
  EXPECT_EQ(take_error(), 0u);
  file_lock(2, INT64_MAX, INT64_MAX, kLockFirstGiven | kLockLastGiven);
  EXPECT_EQ(take_error(), 5u);
  EXPECT_EQ(stream_lock(file_stream(2), 0, INT64_MAX), kStreamNegative);
}

TEST_F(FilesTest, BinaryCharacterReadsMeetTheEndOfTheFile) {
  write_file("ten.bin", "0123456789");
  open("ten.bin", kOpenBinary, 1);
  std::vector<std::string> reads;
  while (file_eof(1) == 0 && reads.size() < 10) reads.push_back(text_of(input_chars(4, 1, true)));
  EXPECT_EQ(reads, (std::vector<std::string>{"0123", "4567", "89"}));
  EXPECT_EQ(take_error(), 0u);
  // A complete read clears the flag; a count far beyond the file takes only what is there.
  file_seek(1, 1);
  EXPECT_EQ(text_of(input_chars(10, 1, true)), "0123456789");
  EXPECT_EQ(file_eof(1), 0);
  file_seek(1, 9);
  EXPECT_EQ(text_of(input_chars(INT32_MAX, 1, true)), "89");
  EXPECT_EQ(file_eof(1), -1);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FILES_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FILES_NO_ADDRESS_LIMIT 1
#endif
#endif

// A record buffer of 2^31 - 1 bytes is mapped lazily; reading a string record then needs as
// much again, which the address-space limit refuses: the run ends with the fatal box.
TEST_F(FilesTest, AStoreThatCannotGrowEndsWithOutOfMemory) {
#ifdef FILES_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "sanitizers reserve address space of their own";
#else
  write_file("big.dat", "");
  open("big.dat", kOpenRandom, 1, INT32_MAX, true);
  ASSERT_EQ(take_error(), 0u);
  StringDesc* target = string_new(0, false);
  EXPECT_EXIT(
      {
        rlimit limit;
        getrlimit(RLIMIT_AS, &limit);
        long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (!statm || std::fscanf(statm, "%ld", &pages) != 1) _exit(3);
        limit.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
        setrlimit(RLIMIT_AS, &limit);
        file_get_string(1, 1, true, target);
        _exit(2);
      },
      ::testing::ExitedWithCode(0), "Critical Error #6\nOut of memory");
#endif
}

}  // namespace
