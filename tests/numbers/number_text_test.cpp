// Number-to-text conversions of every integer width, singles and doubles.
#include <cstdint>
#include <limits>

#include "numbers/number_text.h"
#include "numbers_fixture.h"

namespace {

using NumberTextTest = NumbersTest;

// A non-negative value gets a leading space where a minus sign would go. Each signed minimum
// prints its full magnitude without overflowing.
TEST_F(NumberTextTest, IntegersOfEveryWidth) {
  EXPECT_EQ(text_of(number_text(int32_t(5))), " 5");
  EXPECT_EQ(text_of(number_text(int32_t(-5))), "-5");
  EXPECT_EQ(text_of(number_text(int32_t(0))), " 0");
  EXPECT_EQ(text_of(number_text(int8_t(-128))), "-128");
  EXPECT_EQ(text_of(number_text(int16_t(-32768))), "-32768");
  EXPECT_EQ(text_of(number_text(std::numeric_limits<int32_t>::min())), "-2147483648");
  EXPECT_EQ(text_of(number_text(std::numeric_limits<int64_t>::min())), "-9223372036854775808");
  EXPECT_EQ(text_of(number_text(uint8_t(255))), " 255");
  EXPECT_EQ(text_of(number_text(uint16_t(65535))), " 65535");
  EXPECT_EQ(text_of(number_text(uint32_t(4294967295u))), " 4294967295");
  EXPECT_EQ(text_of(number_text(std::numeric_limits<uint64_t>::max())), " 18446744073709551615");
}

// Each conversion result is marked temporary, and making one moves temp_mark up by exactly one.
TEST_F(NumberTextTest, ResultsAreTemporaries) {
  StringDesc* s = single_text(1.5f);
  EXPECT_EQ(s->temporary, 1);
  const uint32_t mark = temp_mark();
  StringDesc* t = number_text(int32_t(7));
  EXPECT_EQ(temp_mark(), mark + 1);
  EXPECT_EQ(t->temporary, 1);
}

// Singles print up to seven significant digits in fixed form, with the zero before the point
// dropped. Example: 12345678 needs eight digits, so it rounds to 1.234568E+07. Negative zero
// prints as " 0".
TEST_F(NumberTextTest, SingleRenderings) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {5, " 5"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {1234567, " 1234567"},
      {12345678, " 1.234568E+07"},
      {0, " 0"},
      {-0.0f, " 0"},
      {-1e-20f, "-1E-20"},
      {0.1f, " .1"},
      {123.456f, " 123.456"},
      {1.5e-5f, " .000015"},  // 1.5E-05 is still within the fixed range
      {1e-8f, " 1E-08"},      // one digit further is not
      {1e6f, " 1000000"},
      {1e7f, " 1E+07"},
      {3.4e38f, " 3.4E+38"},
      {std::numeric_limits<float>::infinity(), " INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(single_text(c.value)), c.text) << c.value;
}

// Doubles use D where singles use E, and fixed form reaches 16 digits: 1e15 is fixed, while 1e16
// switches to D+16. An exponent of three digits is written in full.
TEST_F(NumberTextTest, DoubleRenderings) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.7 + 0.1, " .8"},  // 7.999999999999999E-01: a 16th digit of 9 renders again with 15
      {1.0 / 3, " .3333333333333333"},
      {-2.5, "-2.5"},
      {0, " 0"},
      {1e20, " 1D+20"},
      {1.5e-300, " 1.5D-300"},
      {123456789012345678.0, " 1.234567890123457D+17"},
      {1e15, " 1000000000000000"},
      {1e16, " 1D+16"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(double_text(c.value)), c.text) << c.value;
}

// With an error pending, all three conversions return empty text instead of digits.
TEST_F(NumberTextTest, ErrorPendingGivesEmptyText) {
  error_pending = 5;
  EXPECT_EQ(number_text(int32_t(5))->length, 0);
  EXPECT_EQ(single_text(5)->length, 0);
  EXPECT_EQ(double_text(5)->length, 0);
}

}  // namespace
