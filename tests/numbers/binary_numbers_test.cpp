// Binary number strings: known byte strings both ways for the IEEE formats and the older float
// formats of legacy record files, their range limits, and strings too short.
#include "numbers/binary_numbers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "numbers_fixture.h"

namespace {

using BinaryNumbersTest = NumbersTest;

// Each int is cut to its low eight bits by char(b), so 0xFE gives the byte 0xFE whether char is
// signed or not.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += char(b);
  return s;
}
// Passes the size explicitly rather than relying on a terminator, since many test strings hold
// zero bytes and one is empty.
StringDesc* lit(const std::string& s) {
  return string_literal(s.data(), uint32_t(s.size()));
}
// Copies the first sizeof(T) bytes of a 64-bit pattern into T. For float, those are the low 32
// bits on a little-endian host, which is how the float patterns below reach bits_as<float>.
template <typename T>
T bits_as(uint64_t bits) {
  T value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST_F(BinaryNumbersTest, IeeeStringsAreLittleEndianBitForBit) {
  EXPECT_EQ(text_of(mk_i16(-2)), bytes({0xFE, 0xFF}));
  EXPECT_EQ(text_of(mk_i32(0x12345678)), bytes({0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ(text_of(mk_i64(INT64_MIN)), bytes({0, 0, 0, 0, 0, 0, 0, 0x80}));
  EXPECT_EQ(text_of(mk_f32(1.0f)), bytes({0, 0, 0x80, 0x3F}));
  EXPECT_EQ(text_of(mk_f64(0.1)), bytes({0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}));
  EXPECT_EQ(cv_i16(lit(bytes({0x00, 0x80}))), INT16_MIN);
  EXPECT_EQ(cv_i32(lit(bytes({0xFF, 0xFF, 0xFF, 0x7F}))), INT32_MAX);
  // cv_i64 reads only the first eight bytes, so the trailing 0xAA has no effect and the result is
  // 1.
  EXPECT_EQ(cv_i64(lit(bytes({1, 0, 0, 0, 0, 0, 0, 0, 0xAA}))), 1) << "extra bytes are ignored";
  EXPECT_EQ(cv_f64(lit(bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}))), 1.0);

  // NaN payloads, infinities, negative zero and denormals keep every bit.
  const uint64_t doubles[] = {0x7FF8000000000001, 0xFFF0000000000000, 0x8000000000000000,
                              0x0000000000000001, 0x7FEFFFFFFFFFFFFF};
  // Bit patterns are compared rather than values, because NaN never equals itself and -0.0 equals
  // 0.0. A value comparison would hide a lost payload or sign.
  for (uint64_t bits : doubles) {
    const double back = cv_f64(mk_f64(bits_as<double>(bits)));
    uint64_t got;
    std::memcpy(&got, &back, 8);
    EXPECT_EQ(got, bits) << std::hex << bits;
  }
  const uint32_t floats[] = {0x7FC00001, 0xFF800000, 0x80000000, 0x00000001, 0x7F7FFFFF};
  for (uint32_t bits : floats) {
    const float back = cv_f32(mk_f32(bits_as<float>(bits)));
    uint32_t got;
    std::memcpy(&got, &back, 4);
    EXPECT_EQ(got, bits) << std::hex << bits;
  }
  EXPECT_EQ(error_pending.load(), 0u);
}

// A string shorter than the width yields 0 and error 5. Here seven bytes are one short of a
// double, "x" is one short of an int16, and the empty string is short of everything.
TEST_F(BinaryNumbersTest, StringsTooShortRaiseFive) {
  const std::string seven(7, '\x01');
  EXPECT_EQ(cv_f64(lit(seven)), 0.0);
  // exchange(0) reads the code and clears it. Otherwise the next conversion would start with an
  // error pending and return 0 without raising 5.
  EXPECT_EQ(error_pending.exchange(0), 5u);
  EXPECT_EQ(cv_i16(lit("x")), 0);
  EXPECT_EQ(error_pending.exchange(0), 5u);
  EXPECT_EQ(cv_bf32(lit("abc")), 0.0f);
  EXPECT_EQ(error_pending.exchange(0), 5u);
  EXPECT_EQ(cv_bf64(lit("")), 0.0);
  EXPECT_EQ(error_pending.exchange(0), 5u);
  // While any error is pending, even a full four-byte string converts to 0 and mk_i32 gives an
  // empty string.
  error_pending = 9;
  EXPECT_EQ(cv_i32(lit("abcd")), 0) << "nothing while an error is pending";
  EXPECT_EQ(mk_i32(5)->length, 0);
  error_pending = 0;
}

// Values as legacy programs wrote them into record files.
struct Old32 {
  float value;
  std::string bytes;
};
struct Old64 {
  double value;
  std::string bytes;
};

// In the old four-byte layout, the last byte is the exponent and the top bit of the third byte is
// the sign. The value is 0.1m × 2^(e−128), with a hidden leading one. Example: -2.5 = -0.101b ×
// 2^2 gives exponent 0x82, and the mantissa bits after the hidden one are 01000…, giving 0x20 in
// the third byte plus the sign 0x80, which is 0xA0.
TEST_F(BinaryNumbersTest, OldFourByteFloatsBothWays) {
  const Old32 table[] = {
      {1.0f, bytes({0x00, 0x00, 0x00, 0x81})},
      {-1.0f, bytes({0x00, 0x00, 0x80, 0x81})},
      {0.5f, bytes({0x00, 0x00, 0x00, 0x80})},
      {0.1f, bytes({0xCD, 0xCC, 0x4C, 0x7D})},
      {-2.5f, bytes({0x00, 0x00, 0xA0, 0x82})},
      {1e38f, bytes({0x99, 0x76, 0x16, 0xFF})},
      {std::numeric_limits<float>::min(), bytes({0x00, 0x00, 0x00, 0x03})},
      {std::ldexp(1.0f, -127), bytes({0x00, 0x00, 0x00, 0x02})},  // a float denormal
      {std::ldexp(1.0f, -128), bytes({0x00, 0x00, 0x00, 0x01})},  // the format's smallest
      {0.0f, bytes({0, 0, 0, 0})},
  };
  // Every row must hold in both directions, and exact equality is required, not nearness.
  for (const Old32& row : table) {
    EXPECT_EQ(text_of(mk_bf32(row.value)), row.bytes) << row.value;
    EXPECT_EQ(cv_bf32(lit(row.bytes)), row.value) << row.value;
  }
  EXPECT_EQ(text_of(mk_bf32(-0.0f)), bytes({0, 0, 0, 0})) << "no negative zero";
  // An exponent byte of zero means zero whatever the mantissa and sign bytes hold.
  EXPECT_EQ(cv_bf32(lit(bytes({0x12, 0x34, 0xD6, 0x00}))), 0.0f) << "exponent 0 is zero";
  // The largest value: 24 ones just below 2^127.
  const float largest = std::nextafter(std::ldexp(1.0f, 127), 0.0f);
  // This is exponent 0xFF with all 23 stored mantissa bits set and the sign clear.
  EXPECT_EQ(text_of(mk_bf32(largest)), bytes({0xFF, 0xFF, 0x7F, 0xFF}));
  EXPECT_EQ(cv_bf32(lit(bytes({0xFF, 0xFF, 0xFF, 0xFF}))), -largest);
  // Below 2^-126 a float rounds to its nearest denormal: 2^-128 + 2^-151 -> 2^-128.
  EXPECT_EQ(cv_bf32(lit(bytes({0x01, 0x00, 0x00, 0x01}))), std::ldexp(1.0f, -128));
  // Below the format's smallest: zero.
  EXPECT_EQ(text_of(mk_bf32(std::ldexp(1.0f, -129))), bytes({0, 0, 0, 0}));
  EXPECT_EQ(error_pending.load(), 0u);
}

// The eight-byte layout keeps the exponent last and the sign in the top bit of the seventh byte.
// It carries 55 stored mantissa bits plus the hidden one, and reading rounds those 56 bits to a
// double's 53.
TEST_F(BinaryNumbersTest, OldEightByteFloatsBothWays) {
  const Old64 table[] = {
      {1.0, bytes({0, 0, 0, 0, 0, 0, 0x00, 0x81})},
      {-1.0, bytes({0, 0, 0, 0, 0, 0, 0x80, 0x81})},
      {0.1, bytes({0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x7D})},
      {1e38, bytes({0x88, 0x0D, 0xB5, 0x50, 0x99, 0x76, 0x16, 0xFF})},
      {std::ldexp(1.0, -128), bytes({0, 0, 0, 0, 0, 0, 0, 0x01})},
      {0.0, bytes({0, 0, 0, 0, 0, 0, 0, 0})},
      {std::nextafter(std::ldexp(1.0, 127), 0.0),
       bytes({0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF})},
  };
  for (const Old64& row : table) {
    EXPECT_EQ(text_of(mk_bf64(row.value)), row.bytes) << row.value;
    EXPECT_EQ(cv_bf64(lit(row.bytes)), row.value) << row.value;
  }
  // An old program's 0.1 carries 56 bits, rounded up in its last place; it reads as 0.1.
  EXPECT_EQ(cv_bf64(lit(bytes({0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x7D}))), 0.1);
  // 56 bits round to 53 to nearest, ties to even: 1 + 2^-53 -> 1; 1 + 3 * 2^-53 -> 1 + 2^-51.
  EXPECT_EQ(cv_bf64(lit(bytes({0x04, 0, 0, 0, 0, 0, 0, 0x81}))), 1.0);
  EXPECT_EQ(cv_bf64(lit(bytes({0x0C, 0, 0, 0, 0, 0, 0, 0x81}))), 1.0 + std::ldexp(1.0, -51));
  // The low byte 0x05 is 5 × 2^-55, just above the halfway point 2^-53, so it rounds up to 1 +
  // 2^-52.
  EXPECT_EQ(cv_bf64(lit(bytes({0x05, 0, 0, 0, 0, 0, 0, 0x81}))), 1.0 + std::ldexp(1.0, -52));
  // The largest values round to the largest double below 2^127, which writes back.
  const double largest = std::nextafter(std::ldexp(1.0, 127), 0.0);
  EXPECT_EQ(cv_bf64(lit(std::string(8, '\xFF'))), -largest);
  EXPECT_EQ(cv_bf64(lit(bytes({0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF}))), largest);
  // -largest is 53 ones followed by three zero bits, so the low byte is F8. The sign bit makes the
  // seventh byte FF.
  EXPECT_EQ(text_of(mk_bf64(-largest)), bytes({0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  // Denormal doubles and anything below 2^-128 become zero.
  EXPECT_EQ(text_of(mk_bf64(std::numeric_limits<double>::denorm_min())), std::string(8, '\0'));
  // A negative value below 2^-128 also becomes all zeros, with no sign kept.
  EXPECT_EQ(text_of(mk_bf64(std::ldexp(-1.0, -200))), std::string(8, '\0'));
  EXPECT_EQ(error_pending.load(), 0u);
}

// Magnitudes of 2^127 and above, infinities and NaN give an empty string and error 6. float(v) of
// the double maximum is infinity.
TEST_F(BinaryNumbersTest, ValuesTheOldFormatsCannotHoldOverflow) {
  const double too_big[] = {std::ldexp(1.0, 127),
                            -std::ldexp(1.0, 127),
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (double v : too_big) {
    EXPECT_EQ(mk_bf64(v)->length, 0) << v;
    EXPECT_EQ(error_pending.exchange(0), 6u) << v;
    EXPECT_EQ(mk_bf32(float(v))->length, 0) << v;
    EXPECT_EQ(error_pending.exchange(0), 6u) << v;
  }
  // The float maximum lies near 2^128, so the four-byte form cannot hold it either.
  EXPECT_EQ(mk_bf32(std::numeric_limits<float>::max())->length, 0);
  EXPECT_EQ(error_pending.exchange(0), 6u);
}

TEST_F(BinaryNumbersTest, EveryFloatInRangeRoundTripsThroughTheOldFormat) {
  // A sweep over the bit patterns with a coprime stride: every exponent, many mantissas.
  for (uint64_t i = 0; i < (uint64_t{1} << 32); i += 0x10001 * 7) {
    const float v = bits_as<float>(uint32_t(i));
    // Values outside the two formats' shared range are skipped. Below 2^-128 they encode to zero,
    // and from 2^127 they overflow, so neither can round-trip.
    if (!std::isfinite(v) || std::fabs(v) >= std::ldexp(1.0f, 127) ||
        std::fabs(v) < std::ldexp(1.0f, -128))
      continue;
    uint8_t out4[4];
    ASSERT_TRUE(bf32_encode(v, out4)) << v;
    // The decoded value must equal the float exactly, and the same float must also survive the
    // eight-byte format.
    ASSERT_EQ(bf32_decode(out4), double(v)) << std::hex << i;
    uint8_t out8[8];
    ASSERT_TRUE(bf64_encode(double(v), out8));
    ASSERT_EQ(bf64_decode(out8), double(v)) << std::hex << i;
  }
}

}  // namespace
