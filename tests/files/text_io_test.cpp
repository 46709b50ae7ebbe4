// Printing to files, line and item input, numeric items, characters from files and keys, and
// the data reader.
#include <cmath>

#include "files/data_read.h"
#include "files/file_text.h"
#include "files/number_scan.h"
#include "files_fixture.h"
#include "input/key_ring.h"

namespace {

// Print zones are 14 columns wide, starting at columns 1, 15 and 29. After "AB" the zone flag pads
// 12 blanks to reach column 15. The last text starts at column 3 and ends at column 18, so 11
// blanks reach column 29 before the CR LF.
TEST_F(FilesTest, PrintZonesColumnsAndLineEnds) {
  open("out.txt", kOpenOutput, 1);
  file_print(1, lit("AB"), false, true, false);
  EXPECT_EQ(stream_of(1).column, 15);
  file_print(1, lit("C"), false, false, true);
  EXPECT_EQ(stream_of(1).column, 1);
  // A number carries its space; the zone then starts after it.
  file_print(1, lit(" 5"), true, true, false);
  EXPECT_EQ(stream_of(1).column, 15);
  // A CR inside the text starts a new column count; an LF does not.
  file_print(1, lit("x\ry\nz"), false, false, false);
  // The CR sets the count back to column 1, then y and z bring it to 3, with no reset at the LF
  // between them.
  EXPECT_EQ(stream_of(1).column, 3);
  file_print(1, lit("123456789012345"), false, true, true);
  file_close(1, 1);
  EXPECT_EQ(read_file("out.txt"),
            "AB            C\r\n 5            x\ry\nz"
            "123456789012345           \r\n");

  // Printing to a file opened for input is refused with error 54.
  write_file("in.txt", "x");
  open("in.txt", kOpenInput, 2);
  file_print(2, lit("x"), false, false, false);
  EXPECT_EQ(take_error(), 54u);
}

// CR LF, LF CR, a lone CR and a lone LF each end exactly one line, so "W\n\n" gives W and then an
// empty line. The last line has no terminator and is still delivered. Reading past the end sets
// error 62 and leaves the string empty.
TEST_F(FilesTest, LineInputTakesEveryLineEndPair) {
  write_file("lines.txt", "X\r\nY\n\rZ\rW\n\nlast");
  open("lines.txt", kOpenInput, 1);
  StringDesc* line = string_new(0, false);
  for (const char* expected : {"X", "Y", "Z", "W", "", "last"}) {
    file_line_input(1, line);
    ASSERT_EQ(take_error(), 0u);
    EXPECT_EQ(text_of(line), expected);
  }
  EXPECT_EQ(file_eof(1), -1);
  file_line_input(1, line);
  EXPECT_EQ(take_error(), 62u);
  EXPECT_EQ(line->length, 0);
}

// In input mode byte 26 acts as the end of the text. "CD" is never delivered, and end-of-file
// already reports true right after "AB".
TEST_F(FilesTest, Byte26EndsTextAndIsNeverDelivered) {
  write_file("ctrlz.txt",
             "AB\x1A"
             "CD\r\n");
  open("ctrlz.txt", kOpenInput, 1);
  StringDesc* line = string_new(0, false);
  file_line_input(1, line);
  EXPECT_EQ(text_of(line), "AB");
  EXPECT_EQ(file_eof(1), -1);
  file_line_input(1, line);
  EXPECT_EQ(take_error(), 62u);

  open("ctrlz.txt", kOpenInput, 2);
  // Asking for 5 characters returns the 2 before byte 26 together with error 62, and the 26 is not
  // consumed.
  EXPECT_EQ(text_of(input_chars(5, 2, true)), "AB");
  EXPECT_EQ(take_error(), 62u);
  EXPECT_EQ(stream_of(2).position, 2) << "the 26 is met again by the next read";

  // Binary files know no end-of-text byte.
  open("ctrlz.txt", kOpenBinary, 3);
  EXPECT_EQ(text_of(input_chars(4, 3, true)),
            "AB\x1A"
            "C");
}

// Leading blanks and tabs are skipped. A quoted item keeps its commas, and whatever follows the
// closing quote up to the next comma ("junk") is dropped. A plain item loses its trailing blanks
// and tabs, and it also ends at CR LF or at LF. A bare comma gives an empty item, and an open
// quote runs to the end of the file.
TEST_F(FilesTest, InputItemsQuotedAndPlain) {
  write_file("items.txt", " \"a,b\" junk, c \t ,d\r\n\te\n,\"open");
  open("items.txt", kOpenInput, 1);
  StringDesc* item = string_new(0, false);
  for (const char* expected : {"a,b", "c", "d", "e", "", "open"}) {
    file_input_string(1, item);
    ASSERT_EQ(take_error(), 0u);
    EXPECT_EQ(text_of(item), expected);
  }
  file_input_string(1, item);
  EXPECT_EQ(take_error(), 62u);
  EXPECT_EQ(item->length, 0);
}

// &H and &O read hex and octal in either case. Sixty-four one bits read as -1 for a signed target
// and as 2^64-1 for an unsigned one. Leading zeros do not count toward the width, and a 65th bit
// gives error 6. Signed targets round halves to even: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0.
TEST_F(FilesTest, NumericItems) {
  struct Case {
    const char* text;
    int32_t type;
    long double value;
    uint32_t error;
  };
  const Case cases[] = {
      {"&HFF", kNumberSigned, 255, 0},
      {"&hff", kNumberFloat, 255, 0},
      {"&O17", kNumberSigned, 15, 0},
      {"&HFFFFFFFFFFFFFFFF", kNumberSigned, -1, 0},
      {"&HFFFFFFFFFFFFFFFF", kNumberUnsigned, 18446744073709551615.0L, 0},
      {"&H0000FFFFFFFFFFFFFFFF", kNumberUnsigned, 18446744073709551615.0L, 0},
      {"&H10000000000000000", kNumberUnsigned, 0, 6},
      {"&O2000000000000000000000", kNumberUnsigned, 0, 6},
      {"1.5E3", kNumberFloat, 1500, 0},
      {"1.5e3", kNumberSigned, 1500, 0},
      {"-2.5D-1", kNumberFloat, -0.25L, 0},
      {"+.5", kNumberFloat, 0.5L, 0},
      {"00012", kNumberSigned, 12, 0},
      {"9223372036854775807", kNumberSigned, 9223372036854775807.0L, 0},
      {"9223372036854775808", kNumberSigned, 0, 6},
      {"-9223372036854775808", kNumberSigned, -9223372036854775807.0L - 1, 0},
      {"-9223372036854775809", kNumberSigned, 0, 6},
      {"922337203685477580.75E1", kNumberSigned, 9223372036854775808.0L, 6},
      {"18446744073709551615", kNumberUnsigned, 18446744073709551615.0L, 0},
      {"18446744073709551616", kNumberUnsigned, 0, 6},
      {"-1", kNumberUnsigned, 0, 6},
      {"2.5", kNumberSigned, 2, 0},
      {"3.5", kNumberSigned, 4, 0},
      {"0.5", kNumberSigned, 0, 0},
      {"0.51", kNumberSigned, 1, 0},
      {"1e400000", kNumberFloat, 0, 6},
      {"1e-400000", kNumberFloat, 0, 0},
      {"abc", kNumberSigned, 0, 0},
  };
  // Each case reads one item from a fresh file holding only its text. 922337203685477580.75E1 is
  // 9223372036854775807.5, which rounds up past the signed maximum and so gives error 6. Text that
  // is no number gives 0 with no error, and so does underflow.
  for (const Case& c : cases) {
    write_file("n.txt", c.text);
    open("n.txt", kOpenInput, 1);
    const long double v = file_input_number(1, c.type);
    EXPECT_EQ(take_error(), c.error) << c.text;
    // On an error the result must be 0, whatever the table's value says.
    EXPECT_EQ(v, c.error == 0 ? c.value : 0) << c.text;
    file_close(1, 1);
  }
}

// Blanks, commas and both line-end pairs separate numbers.
TEST_F(FilesTest, NumericItemsAndTheirSeparators) {
  write_file("nums.txt", "  1, 2  \r\n3\n\r4 x5");
  open("nums.txt", kOpenInput, 1);
  for (long double expected : {1, 2, 3, 4}) {
    EXPECT_EQ(file_input_number(1, kNumberSigned), expected);
  }
  EXPECT_EQ(take_error(), 0u);
  // A character that is no separator stays for the next item.
  EXPECT_EQ(file_input_number(1, kNumberSigned), 0);
  // Offset 15 is the x: the blank after 4 was consumed, but the x was not.
  EXPECT_EQ(stream_of(1).position, 15);
  file_close(1, 1);
  // A file of blanks holds no item, so reading a number from it gives error 62.
  write_file("nums.txt", "   ");
  open("nums.txt", kOpenInput, 1);
  file_input_number(1, kNumberFloat);
  EXPECT_EQ(take_error(), 62u);
}

// A binary read that falls short of the count returns what is left. A negative count gives error
// 52. Files opened random or for output refuse character input with error 62.
TEST_F(FilesTest, InputCharsByModeAndFromKeys) {
  write_file("c.dat", "abcdef");
  open("c.dat", kOpenBinary, 1);
  EXPECT_EQ(text_of(input_chars(4, 1, true)), "abcd");
  EXPECT_EQ(text_of(input_chars(100, 1, true)), "ef") << "as many as there were";
  input_chars(-1, 1, true);
  EXPECT_EQ(take_error(), 52u);
  open("c.dat", kOpenRandom, 2);
  input_chars(1, 2, true);
  EXPECT_EQ(take_error(), 62u);
  open("o.txt", kOpenOutput, 3);
  input_chars(1, 3, true);
  EXPECT_EQ(take_error(), 62u);

  // File number 0 reads from the key ring, one character per queued key, and the three reads leave
  // the ring empty.
  ring_put('h', 0x23);
  ring_put(0, 0x48);  // an extended key gives its first byte
  ring_put('i', 0x17);
  EXPECT_EQ(text_of(input_chars(3, 0, false)), std::string("h\0i", 3));
  EXPECT_EQ(key_ring_head(), key_ring_tail());
}

// The cursor moves past each item and its comma. Numbers accept &H and surrounding blanks, so " 7
// " reads as 7.
TEST_F(FilesTest, DataItems) {
  const std::string block = "abc,\"x,y\",12,&H10, 7 ,bad,\"q\"z,\"ok\"";
  const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
  const int64_t length = int64_t(block.size());
  int64_t cursor = 0;
  StringDesc* s = string_new(0, false);
  data_read_string(bytes, &cursor, length, s);
  EXPECT_EQ(text_of(s), "abc");
  data_read_string(bytes, &cursor, length, s);
  EXPECT_EQ(text_of(s), "x,y");
  EXPECT_EQ(data_read_number(bytes, &cursor, length, kNumberSigned), 12);
  EXPECT_EQ(data_read_number(bytes, &cursor, length, kNumberSigned), 16);
  EXPECT_EQ(data_read_number(bytes, &cursor, length, kNumberFloat), 7);
  const int64_t bad_at = cursor;
  // A non-numeric item gives error 2 and leaves the cursor at the item's start, so the next string
  // read takes "bad".
  data_read_number(bytes, &cursor, length, kNumberSigned);
  EXPECT_EQ(take_error(), 2u);
  EXPECT_EQ(cursor, bad_at) << "the item can be read again";
  data_read_string(bytes, &cursor, length, s);
  EXPECT_EQ(text_of(s), "bad");
  // In "q"z a character follows the closing quote, which gives error 4 and an empty string.
  data_read_string(bytes, &cursor, length, s);
  EXPECT_EQ(take_error(), 4u) << "a character after the closing quote";
  EXPECT_EQ(s->length, 0);

  const std::string tail = "\"ok\",99999999999999999999";
  cursor = 0;
  data_read_string(reinterpret_cast<const uint8_t*>(tail.data()), &cursor, int64_t(tail.size()), s);
  EXPECT_EQ(text_of(s), "ok");
  const int64_t big_at = cursor;
  // A number too large for a signed 64-bit target gives error 6, again without moving the cursor.
  data_read_number(reinterpret_cast<const uint8_t*>(tail.data()), &cursor, int64_t(tail.size()),
                   kNumberSigned);
  EXPECT_EQ(take_error(), 6u);
  EXPECT_EQ(cursor, big_at);
  // With the cursor at the end of the block, both a number read and a string read give error 4.
  cursor = int64_t(tail.size());
  data_read_number(reinterpret_cast<const uint8_t*>(tail.data()), &cursor, int64_t(tail.size()),
                   kNumberSigned);
  EXPECT_EQ(take_error(), 4u);
  data_read_string(reinterpret_cast<const uint8_t*>(tail.data()), &cursor, int64_t(tail.size()), s);
  EXPECT_EQ(take_error(), 4u);
}

}  // namespace
