// UTF-8 from other programs read as Latin-1: strict decoding, one "?" per invalid byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_utf8.h"

namespace {

TEST(TextUtf8, DecodesStrictlyWithOneQuestionMarkPerInvalidByte) {
  struct Case {
    std::string utf8;
    std::string latin1;
  };
  const Case cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"caf\xc3\xa9 \xc3\xbf\xc2\x80", "caf\xe9 \xff\x80"},
      // A Latin-1 byte where UTF-8 was promised: the lead byte alone is invalid.
      {"caf\xe9 au lait", "caf? au lait"},
      {std::string("\xf0") + "abc", "?abc"},
      {"\xc3", "?"},
      {"x\xe2\x82", "x??"},
      {"\xe2\x82y", "??y"},
      // Overlong forms, the NUL among them, are invalid byte by byte and cut nothing.
      {std::string("a\xc0\x80z", 4), "a??z"},
      {"\xc1\xbf", "??"},
      {"\xe0\x80\xaf", "???"},
      {"\xf0\x80\x80\xaf", "????"},
      // Surrogates and code points beyond U+10FFFF.
      {"\xed\xa0\x80z", "???z"},
      {"\xf4\x90\x80\x80", "????"},
      {"\xf5\x80\x80\x80", "????"},
      {"\xff\xfe", "??"},
      // Stray continuation bytes.
      {std::string("\x80\xbf") + "a", "??a"},
      // Well-formed characters beyond Latin-1 are one "?" each, whatever their length.
      {"\xc4\x80\xe2\x82\xac\xed\x9f\xbf\xef\xbf\xbf\xf0\x9f\x8e\xaa\xf4\x8f\xbf\xbf", "??????"},
      {std::string("nul\0kept", 8), std::string("nul\0kept", 8)},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_to_latin1(c.utf8), c.latin1) << c.utf8;
}

TEST(TextUtf8, EveryLatin1ByteSurvivesTheRoundTrip) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += char(c);
  const std::string utf8 = latin1_to_utf8(all);
  EXPECT_EQ(utf8.size(), 128u + 2 * 128u);
  EXPECT_EQ(utf8_to_latin1(utf8), all);
}

}  // namespace
