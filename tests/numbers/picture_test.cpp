// Picture formatting: every field kind, rounding on the full digits, overflow, string fields,
// reuse of the picture, and errors 5 and 13.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "numbers/picture.h"
#include "numbers_fixture.h"
#include "strings/string_ops.h"

namespace {

class PictureTest : public NumbersTest {
 protected:
  void SetUp() override {
    NumbersTest::SetUp();
    output = string_new(0, false);
  }

  // Formats the values into picture as a print statement does; returns the text gathered.
  std::string format(const char* picture, std::vector<UsingValue> values,
                     int32_t* last_position = nullptr) {
    string_assign(output, empty_string);
    const int32_t position =
        using_values(string_literal_z(picture), values.data(), int32_t(values.size()), output);
    if (last_position) *last_position = position;
    return text_of(output);
  }

  StringDesc* output = nullptr;
};

UsingValue s(float v) {
  return UsingValue::of_single(v);
}
UsingValue d(double v) {
  return UsingValue::of_double(v);
}
UsingValue i(int64_t v) {
  return UsingValue::of_int64(v);
}
UsingValue u(uint64_t v) {
  return UsingValue::of_uint64(v);
}
UsingValue str(const char* v) {
  return UsingValue::of_string(string_literal_z(v));
}

struct Case {
  const char* picture;
  std::vector<UsingValue> values;
  const char* output;
};

TEST_F(PictureTest, FieldKinds) {
  const Case cases[] = {
      {" ###:##.###", {s(9), s(59.5f)}, "   9:59.500"},
      {" ###:##.###", {s(0), s(0)}, "   0: 0.000"},
      {" ###:##.###", {s(10), s(0.1f)}, "  10: 0.100"},
      {" ###:##.###", {s(1234), s(5)}, " %1234: 5.000"},
      {" ###:##.###", {s(-1), s(59.9996f)}, "  -1:60.000"},
      {"##.##", {s(2.675f)}, " 2.67"},  // stored just below 2.675
      {"##.##", {s(0.125f)}, " 0.13"},
      {"#.#", {s(9.99f)}, "%10.0"},
      {"#.##", {s(0.0096f)}, "0.01"},
      {"##", {s(0.4f)}, " 0"},
      {"##", {s(0.5f)}, " 1"},
      {"###", {s(-5)}, " -5"},
      {"###", {s(-12)}, "-12"},
      {"###", {s(-123)}, "%-123"},
      {"+##", {s(5)}, "+ 5"},
      {"+##", {s(-5)}, "- 5"},
      {"##-", {s(-5)}, " 5-"},
      {"##-", {s(5)}, " 5 "},
      {"##+", {s(5)}, " 5+"},
      {"**##", {s(5)}, "***5"},
      {"$$##", {s(5)}, "  $5"},
      {"**$##", {s(5)}, "***$5"},
      {"#,###", {s(1234567)}, "%1,234,567"},
      {"##,###.##", {s(1234.5f)}, " 1,234.50"},
      {"##.##^^^^", {s(1234.5f)}, " 1.23E+03"},
      {"#.##^^^^", {s(-1234.5f)}, "-.12E+04"},
      {".##^^^^", {s(0.5f)}, "0.5E+00"},
      {".##", {s(0.5f)}, ".50"},
      {"x_#y #", {s(3)}, "x#y 3"},
      {"#_", {s(3)}, "3_"},  // an underscore at the end is itself
      // A value far below the last position rounds to zero, however large its first digit.
      {"##", {s(0.05f)}, " 0"},
      {"##.##", {s(6e-10f)}, " 0.00"},
      // Rounding that carries into a new digit moves the exponent.
      {"##.##^^^^", {s(9999.5f)}, " 1.00E+04"},
      {"#^^^^^", {s(5)}, "5E+000"},
      {"##.##^^^^", {d(1234.5)}, " 1.23D+03"},
      {"#.#^^^^", {d(1e-300)}, "%0.1D-299"},  // the exponent needs a third digit
      {"###", {i(-7)}, " -7"},
      {"####", {i(std::numeric_limits<int64_t>::min())}, "%-9223372036854775808"},
      {"#####", {u(std::numeric_limits<uint64_t>::max())}, "%18446744073709551615"},
      {"##.##", {d(0.125)}, " 0.13"},
      {"##.##", {d(1.005)}, " 1.00"},  // stored as 1.00499999999999989...
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format(c.picture, c.values), c.output) << "picture [" << c.picture << "]";
    EXPECT_EQ(error_pending, 0u) << c.picture;
  }
}

TEST_F(PictureTest, StringFields) {
  const Case cases[] = {
      {"[&]", {str("abc")}, "[abc]"},      {"[!]", {str("xyz")}, "[x]"},
      {"[!]", {str("")}, "[ ]"},           {"[\\  \\]", {str("abcdef")}, "[abcd]"},
      {"[\\  \\]", {str("ab")}, "[ab  ]"}, {"[\\\\]", {str("abc")}, "[ab]"},
      {"\\ x", {str("q")}, "\\ x"},  // an unclosed backslash is a literal
  };
  for (const Case& c : cases) {
    error_pending = 0;
    EXPECT_EQ(format(c.picture, c.values), c.output) << c.picture;
  }
  // The last case has no field at all.
  EXPECT_EQ(error_pending, 5u);
  error_pending = 0;
  EXPECT_EQ(format("Name: \\   \\ Age: ##", {str("Jonathan"), i(42)}), "Name: Jonat Age: 42");
}

TEST_F(PictureTest, EachValueTakesTheNextFieldAndThePictureStartsAgain) {
  int32_t position = -1;
  EXPECT_EQ(format("<##|##>", {i(1), i(2), i(3)}, &position), "< 1| 2>< 3|");
  EXPECT_EQ(position, 4) << "the fourth field waits for the next value";

  string_assign(output, empty_string);
  StringDesc* picture = string_literal_z(" ###:##.###");
  EXPECT_EQ(using_single(picture, 9, 0, output), 5);
  EXPECT_EQ(using_single(picture, 59.5f, 5, output), 0);
  EXPECT_EQ(text_of(output), "   9:59.500");
}

TEST_F(PictureTest, PictureWithoutAFieldRaisesIllegalFunctionCallAfterItsLiterals) {
  EXPECT_EQ(format("abc", {s(1)}), "abc");
  EXPECT_EQ(error_pending, 5u);
  error_pending = 0;
  EXPECT_EQ(format("", {str("x")}), "");
  EXPECT_EQ(error_pending, 5u);
  // Started past the picture's fields, the walk goes round once and then gives up.
  error_pending = 0;
  StringDesc* picture = string_literal_z("ab");
  EXPECT_EQ(using_int64(picture, 1, 1, output), 0);
  EXPECT_EQ(error_pending, 5u);
}

TEST_F(PictureTest, InfinityAndNotANumberRaiseIllegalFunctionCall) {
  for (double v : {std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), std::nan("")}) {
    error_pending = 0;
    EXPECT_EQ(format("##", {d(v)}), "");
    EXPECT_EQ(error_pending, 5u) << v;
    error_pending = 0;
    EXPECT_EQ(format("##", {s(float(v))}), "");
    EXPECT_EQ(error_pending, 5u) << v;
  }
}

TEST_F(PictureTest, MismatchedValueRaisesTypeMismatch) {
  EXPECT_EQ(format("a##", {str("x")}), "a");
  EXPECT_EQ(error_pending, 13u);
  error_pending = 0;
  EXPECT_EQ(format("b&", {i(1)}), "b");
  EXPECT_EQ(error_pending, 13u);
  // The first value was placed; the second stops at the mismatch, the third is not formatted.
  error_pending = 0;
  EXPECT_EQ(format("## ##", {i(1), str("x"), i(3)}), " 1 ");
  EXPECT_EQ(error_pending, 13u);
}

TEST_F(PictureTest, ErrorPendingAppendsNothing) {
  error_pending = 9;
  StringDesc* picture = string_literal_z("x##");
  EXPECT_EQ(using_int64(picture, 1, 0, output), 0);
  EXPECT_EQ(using_uint64(picture, 1, 0, output), 0);
  EXPECT_EQ(using_single(picture, 1, 0, output), 0);
  EXPECT_EQ(using_double(picture, 1, 0, output), 0);
  EXPECT_EQ(using_format(picture, 0, output, string_literal_z("a")), 0);
  EXPECT_EQ(output->length, 0);
  EXPECT_EQ(error_pending, 9u);
}

}  // namespace
