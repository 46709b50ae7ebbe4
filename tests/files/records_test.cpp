// Values and strings in random and binary files, and strings bound to a record by fields.
#include "files/file_fields.h"
#include "files/file_records.h"
#include "files_fixture.h"
#include "strings/string_ops.h"

namespace {

TEST_F(FilesTest, RandomRecordsAreWholeRecords) {
  open("rec.dat", kOpenRandom, 1, 10, true);
  const int32_t value = 0x44332211;
  file_put_value(1, 3, true, &value, 4);
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(stream_of(1).position, 30);
  EXPECT_EQ(file_seek_position(1), 4);
  const std::string bytes = read_file("rec.dat");
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(20), "\x11\x22\x33\x44");
  EXPECT_EQ(bytes.substr(0, 20), std::string(20, '\0'));

  // Without a place the next record follows.
  file_put_value(1, 0, false, "AB", 2);
  EXPECT_EQ(read_file("rec.dat").substr(30), "AB");
  int32_t back = 0;
  file_get_value(1, 3, true, &back, 4);
  EXPECT_EQ(back, value);
  // Beyond the end: zeros, no error.
  back = -1;
  file_get_value(1, 9, true, &back, 4);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(back, 0);

  file_put_value(1, 1, true, "12345678901", 11);
  EXPECT_EQ(take_error(), 59u);
  file_put_value(1, 0, true, &value, 4);
  EXPECT_EQ(take_error(), 63u);
}

TEST_F(FilesTest, BinaryPlacesCountBytesFromOne) {
  write_file("b.dat", "0123456789");
  open("b.dat", kOpenBinary, 1);
  char two[2];
  file_get_value(1, 4, true, two, 2);
  EXPECT_EQ(std::string(two, 2), "34");
  EXPECT_EQ(stream_of(1).position, 5);
  file_put_string(1, 0, false, lit("xy"));
  EXPECT_EQ(read_file("b.dat"), "01234xy789");
  // A string takes as many bytes as it holds.
  StringDesc* s = string_new(0, false);
  string_assign(s, lit("...."));
  file_get_string(1, 1, true, s);
  EXPECT_EQ(text_of(s), "0123");
  file_get_value(1, 0, true, two, 2);
  EXPECT_EQ(take_error(), 63u);

  write_file("t.txt", "x");
  open("t.txt", kOpenInput, 2);
  file_get_value(2, 0, false, two, 1);
  EXPECT_EQ(take_error(), 54u);
}

TEST_F(FilesTest, StringsInRandomRecordsCarryTheirLength) {
  open("s.dat", kOpenRandom, 1, 40000, true);
  const std::string big(33000, 'q');
  file_put_string(1, 2, true, lit(big));
  file_put_string(1, 1, true, lit("hi"));
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(stream_of(1).position, 40000);
  const std::string bytes = read_file("s.dat");
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x02\x00hi", 4));
  // 33000 = 0x80E8: low 15 bits with bit 15 set, then the length shifted right by 15.
  EXPECT_EQ(bytes.substr(40000, 8), std::string("\xE8\x80\x01\x00\x00\x00\x00\x00", 8));
  EXPECT_EQ(bytes.size(), 40000u + 8 + 33000);

  StringDesc* s = string_new(0, false);
  file_get_string(1, 2, true, s);
  EXPECT_EQ(text_of(s), big);
  EXPECT_EQ(stream_of(1).position, 80000);
  file_get_string(1, 1, true, s);
  EXPECT_EQ(text_of(s), "hi");
  file_get_string(1, 5, true, s);
  EXPECT_EQ(text_of(s), "") << "nothing there";

  file_close(1, 1);
  // A prefix that claims more than the record holds leaves the target as it was.
  write_file("bad.dat", std::string("\x09\x00"
                                    "abc",
                                    5));
  open("bad.dat", kOpenRandom, 1, 5, true);
  string_assign(s, lit("kept"));
  file_get_string(1, 1, true, s);
  EXPECT_EQ(text_of(s), "kept");
  file_put_string(1, 1, true, lit("abcd"));
  EXPECT_EQ(take_error(), 59u);
}

TEST_F(FilesTest, FieldsShowTheRecordBuffer) {
  open("f.dat", kOpenRandom, 1, 10, true);
  StringDesc* name = string_new(0, false);
  StringDesc* rest = string_new(0, false);
  string_assign(name, lit("old text"));
  file_field_begin(1);
  file_field(name, 4);
  file_field(rest, 6);
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(name->length, 4);
  EXPECT_EQ(name->text, stream_of(1).record_buffer);
  EXPECT_EQ(rest->text, stream_of(1).record_buffer + 4);

  string_assign(name, lit("ab"));
  string_assign(rest, lit("123456789"));
  file_put_value(1, 2, true, stream_of(1).record_buffer, 10);
  EXPECT_EQ(read_file("f.dat").substr(10), "ab  123456");

  write_file("f.dat", "WXYZ012345abcdefghij");
  file_get_value(1, 1, true, stream_of(1).record_buffer, 10);
  EXPECT_EQ(text_of(name), "WXYZ");
  EXPECT_EQ(text_of(rest), "012345");

  file_field_begin(1);
  file_field(name, 11);
  EXPECT_EQ(take_error(), 50u);
  file_field_begin(1);
  file_field(name, -1);
  EXPECT_EQ(take_error(), 5u);
  file_field_begin(-1);
  file_field(name, 1);
  EXPECT_EQ(take_error(), 54u);
  file_field_begin(8);
  file_field(name, 1);
  EXPECT_EQ(take_error(), 52u);
  open("b.dat", kOpenBinary, 2);
  file_field_begin(2);
  file_field(name, 1);
  EXPECT_EQ(take_error(), 54u);
  // After an error the rest of the statement does nothing.
  file_field_begin(1);
  file_field(name, 20);
  take_error();
  file_field(rest, 2);
  EXPECT_EQ(rest->text, stream_of(1).record_buffer + 4);
}

TEST_F(FilesTest, FieldBindingsSurviveReuseOfTheStreamIndex) {
  open("one.dat", kOpenRandom, 1, 8, true);
  StringDesc* a = string_new(0, false);
  file_field_begin(1);
  file_field(a, 8);
  const int32_t index = file_stream(1);
  file_close(1, 1);
  // The closed file's string no longer shows its freed buffer: it is a plain string again.
  EXPECT_EQ(a->fixed, 0);
  EXPECT_EQ(a->field_link, nullptr);
  EXPECT_EQ(a->length, 0);
  string_assign(a, lit("free again"));
  EXPECT_EQ(text_of(a), "free again");

  open("two.dat", kOpenRandom, 2, 8, true);
  ASSERT_EQ(file_stream(2), index);
  StringDesc* b = string_new(0, false);
  StringDesc* c = string_new(0, false);
  file_field_begin(2);
  file_field(b, 4);
  file_field(c, 4);
  ASSERT_EQ(stream_of(2).bound_strings.size(), 2u);

  // Binding a again, on the new file, and freeing strings keeps the list exact.
  file_field_begin(2);
  file_field(a, 2);
  EXPECT_EQ(stream_of(2).bound_strings.size(), 3u);
  string_free(b);
  ASSERT_EQ(stream_of(2).bound_strings.size(), 2u);
  EXPECT_EQ(stream_of(2).bound_strings[0], c);
  EXPECT_EQ(stream_of(2).bound_strings[1], a);
  // A binding made on a stream whose serial has changed is not the stream's to remove.
  FieldLink* link = static_cast<FieldLink*>(c->field_link);
  link->serial -= 1000;
  string_free(c);
  EXPECT_EQ(stream_of(2).bound_strings.size(), 2u);
  stream_of(2).bound_strings.erase(stream_of(2).bound_strings.begin());
  EXPECT_EQ(take_error(), 0u);
}

}  // namespace
