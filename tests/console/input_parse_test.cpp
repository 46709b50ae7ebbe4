// The values of an input line: fields, quotes, types and their ranges, hostile bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/input_parse.h"

namespace {

// ok tells whether the line fits the types; values holds one parsed field per type.
struct Parsed {
  bool ok;
  std::vector<InputValue> values;
};

// Passes the line as bytes with an explicit length, so embedded NULs reach the parser.
Parsed parse(const std::string& line, const std::vector<int32_t>& types) {
  Parsed p;
  p.ok = input_parse(reinterpret_cast<const uint8_t*>(line.data()), line.size(), types.data(),
                     int32_t(types.size()), &p.values);
  return p;
}

// Each case gives a line, the types it is read as, and the value each field must take.
TEST(InputParse, FieldsAndTheirValues) {
  struct Case {
    std::string line;
    std::vector<int32_t> types;
    std::vector<std::string> texts;  // strings, or the number in decimal
  };
  const std::vector<Case> cases = {
      {"42", {kInputInt16}, {"42"}},
      {"  -7 ", {kInputInt32}, {"-7"}},
      {"&HFF, &o17", {kInputInt32, kInputInt32}, {"255", "15"}},
      {"1.5E3,2.5", {kInputDouble, kInputInt16}, {"1500", "2"}},  // halves to even
      {"abc ,  def  ", {kInputString, kInputString}, {"abc", "def"}},
      {"\"a, b\" , c", {kInputString, kInputString}, {"a, b", "c"}},
      {"\"open, quote", {kInputString}, {"open, quote"}},
      {"x\"y\"z", {kInputString}, {"x\"y\"z"}},
      {"1,", {kInputInt32, kInputString}, {"1", ""}},
      {",", {kInputInt32, kInputInt32}, {"0", "0"}},
      {"   ", {kInputInt32, kInputString}, {"0", ""}},
      {"", {kInputString}, {""}},
      {"32767,-32768,255,65535",
       {kInputInt16, kInputInt16, kInputUint8, kInputUint16},
       {"32767", "-32768", "255", "65535"}},
      {"9223372036854775807,18446744073709551615",
       {kInputInt64, kInputUint64},
       {"9223372036854775807", "18446744073709551615"}},
      {"-128,127", {kInputInt8, kInputInt8}, {"-128", "127"}},
      {std::string("a\0b", 3), {kInputString}, {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Parsed p = parse(c.line, c.types);
    ASSERT_TRUE(p.ok);
    for (size_t i = 0; i < c.types.size(); ++i) {
      if (c.types[i] == kInputString) {
        EXPECT_EQ(p.values[i].text, c.texts[i]) << i;
      } else {
        char text[64];
        // Numbers come back as long double; %.0Lf prints the whole number in decimal without
        // rounding to a shorter form.
        std::snprintf(text, sizeof text, "%.0Lf", p.values[i].number);
        EXPECT_EQ(text, c.texts[i]) << i;
      }
    }
  }
}

// Every line here is refused as a whole, which is what makes the input statement ask again.
TEST(InputParse, LinesThatAskAgain) {
  struct Case {
    std::string line;
    std::vector<int32_t> types;
  };
  const std::vector<Case> cases = {
      {"1,2", {kInputInt32}},                  // too many fields
      {"1", {kInputInt32, kInputInt32}},       // too few
      {"abc", {kInputInt32}},                  // no number
      {"12abc", {kInputInt32}},                // bytes after the number
      {"\"a\" b", {kInputString}},             // bytes after the closing quote
      {"32768", {kInputInt16}},                // out of range
      {"-1", {kInputUint32}},                  // unsigned
      {"256", {kInputUint8}},                  //
      {"9223372036854775808", {kInputInt64}},  //
      {"1E39", {kInputSingle}},                // beyond a single
      {"1E309", {kInputDouble}},               // beyond a double
      {"1D99999", {kInputFloat}},              // beyond every type
      {"&H10000000000000000", {kInputInt64}},  // 17 hexadecimal digits
      {std::string("1\0", 2), {kInputInt32}},  // a NUL after the number
      {"a\rb", {kInputString}},                // a line end inside the field
      {"a\x1a"
       "b",
       {kInputString}},          // the end-of-file byte
      {"1", {kInputTypeCount}},  // no such type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_FALSE(parse(c.line, c.types).ok);
  }
}

// A 1 MiB field is read whole; a comma at offset 1000 makes two fields, so one string type is too
// few, while two leave 1048576 - 1001 bytes for the second field.
TEST(InputParse, AMebibyteLine) {
  std::string line(1 << 20, 'x');
  Parsed p = parse(line, {kInputString});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.values[0].text.size(), line.size());
  line[1000] = ',';
  EXPECT_FALSE(parse(line, {kInputString}).ok);
  p = parse(line, {kInputString, kInputString});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.values[1].text.size(), line.size() - 1001);
  // A mebibyte of nines has about a million digits, far beyond any double.
  EXPECT_FALSE(parse(std::string(1 << 20, '9'), {kInputDouble}).ok) << "beyond a double";
}

// input_assign stores each parsed value into its variable in that variable's own width.
TEST(InputParse, AssignsIntoEachType) {
  int8_t i8 = 0;
  uint16_t u16 = 0;
  int64_t i64 = 0;
  float f = 0;
  long double ld = 0;
  const InputVariable vars[] = {{kInputInt8, &i8},
                                {kInputUint16, &u16},
                                {kInputInt64, &i64},
                                {kInputSingle, &f},
                                {kInputFloat, &ld}};
  const std::vector<int32_t> types = {kInputInt8, kInputUint16, kInputInt64, kInputSingle,
                                      kInputFloat};
  const Parsed p = parse("-5, 65535, -9223372036854775808, 0.1, 1E4000", types);
  ASSERT_TRUE(p.ok);
  for (size_t i = 0; i < types.size(); ++i) input_assign(vars[i], p.values[i]);
  EXPECT_EQ(i8, -5);
  EXPECT_EQ(u16, 65535);
  EXPECT_EQ(i64, INT64_MIN);
  // 0.1 is stored rounded to single precision, so it equals 0.1f and not the double 0.1.
  EXPECT_EQ(f, 0.1f);
  // 1E4000 is beyond a double but is accepted for kInputFloat, which is stored into a long double.
  EXPECT_GT(ld, 1e300L);
}

}  // namespace
