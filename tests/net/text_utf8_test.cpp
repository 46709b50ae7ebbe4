// The clipboard's text conversions between Latin-1 and UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_utf8.h"

TEST(TextUtf8, LatinOneComesBackUnchanged) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += char(c);
  EXPECT_EQ(utf8_to_latin1(latin1_to_utf8(all)), all);
}

// A lead byte followed by something other than continuation bytes is broken: it becomes "?" and
// the bytes after it are read as what they are.
TEST(TextUtf8, BrokenSequencesKeepTheTextAfterThem) {
  const struct {
    std::string utf8;
    std::string latin1;
  } cases[] = {
      {"\xED\x02\xEF", "?\x02?"},
      {"\xC3"
       "A",
       "?A"},
      {"\xE2\x82"
       "AB",
       "??AB"},
      {"\xC3\xA9", "\xE9"},
      {"\xE2\x82\xAC", "?"},
      {"\xC3", "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_to_latin1(c.utf8), c.latin1) << c.utf8;
}
