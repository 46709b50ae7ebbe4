// Seeded random checks of number input: exact limits of every integer type against 128-bit
// arithmetic, through a buffer and through a file, and malformed, truncated and oversized items.
#include <cmath>
#include <random>

#include "files/data_read.h"
#include "files/file_text.h"
#include "files/number_scan.h"
#include "files/text_scan.h"
#include "files_fixture.h"

namespace {

// The text is exactly as it is fed to the reader. The sign and a 128-bit magnitude let values past
// 2^64 - 1 be checked exactly.
struct IntegerCase {
  std::string text;
  bool negative;
  unsigned __int128 magnitude;
};

// Integers around the limits of the 64-bit types, with signs and leading zeros.
IntegerCase random_integer(std::mt19937_64& random) {
  // The anchors are 0, 1, 2^63 - 1, 2^63, 2^64 - 1, 2^64 and seventeen nines, each the edge of a
  // type's range or close to it.
  static const unsigned __int128 kAnchors[] = {
      0,
      1,
      9223372036854775807ULL,
      9223372036854775808ULL,
      18446744073709551615ULL,
      static_cast<unsigned __int128>(18446744073709551615ULL) + 1,
      99999999999999999ULL};
  unsigned __int128 v = kAnchors[random() % 7];
  // The step is -2 to 2. A step that would go below zero is skipped, so 1 with a step of -2 stays
  // 1.
  const int64_t step = int64_t(random() % 5) - 2;
  if (step < 0 && v >= unsigned(-step)) {
    v -= unsigned(-step);
  } else if (step > 0) {
    v += unsigned(step);
  }
  // One case in four is shifted left by up to 7 bits and has less than 1000 added, so 2^64 << 3
  // gives 2^67 plus a little, far beyond any 64-bit type.
  if (random() % 4 == 0) v = (v << (random() % 8)) + random() % 1000;
  IntegerCase c{"", random() % 3 == 0, v};
  std::string digits;
  // The do-while writes at least one digit, so a magnitude of 0 becomes "0".
  do {
    digits.insert(digits.begin(), char('0' + int(v % 10)));
    v /= 10;
  } while (v != 0);
  // One case in three is negative, which can give "-0". Of the rest, one in four gets a '+'. One
  // case in three also gets up to 29 leading zeros.
  c.text = std::string(c.negative          ? "-"
                       : random() % 4 == 0 ? "+"
                                           : "") +
           std::string(random() % 3 == 0 ? random() % 30 : 0, '0') + digits;
  return c;
}

void expect_converted(const IntegerCase& c, const NumberItem& item) {
  const unsigned __int128 kSignedMax = 9223372036854775807ULL;
  const unsigned __int128 kUnsignedMax = 18446744073709551615ULL;
  long double value = 1;
  // The signed range reaches one further on the negative side: 2^63 fits only as -2^63. The
  // unsigned range accepts a minus sign only on zero, so "-0" converts to 0.
  const bool signed_fits = c.magnitude <= kSignedMax + (c.negative ? 1 : 0);
  ASSERT_EQ(number_convert(item, kNumberSigned, &value), signed_fits) << c.text;
  if (signed_fits) {
    // The cast through uint64_t is exact here because a fitting magnitude is at most 2^63.
    const long double m = static_cast<long double>(static_cast<uint64_t>(c.magnitude));
    EXPECT_EQ(value, c.negative ? -m : m) << c.text;
  }
  const bool unsigned_fits = c.magnitude <= kUnsignedMax && (!c.negative || c.magnitude == 0);
  ASSERT_EQ(number_convert(item, kNumberUnsigned, &value), unsigned_fits) << c.text;
  if (unsigned_fits) {
    EXPECT_EQ(value, static_cast<long double>(static_cast<uint64_t>(c.magnitude))) << c.text;
  }
}

TEST_F(FilesTest, IntegerItemsMeetTheExactLimitsOfTheirTypes) {
  // A fixed seed makes any failing case repeat on every run.
  std::mt19937_64 random(2024);
  std::vector<IntegerCase> cases;
  std::string file;
  for (int k = 0; k < 3000; ++k) {
    cases.push_back(random_integer(random));
    const IntegerCase& c = cases.back();
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.text.data());
    BufferText text(bytes, c.text.size());
    NumberItem item;
    ASSERT_EQ(text_number_read(text, &item), TextRead::ok) << c.text;
    // Each item must be consumed whole, with leading zeros and sign included.
    EXPECT_EQ(text.cursor(), c.text.size()) << c.text;
    expect_converted(c, item);
    // The separators mix commas, CR LF in both orders and trailing spaces, so the file reader
    // meets each form between items.
    static const char* const kSeparators[] = {",", "\r\n", " , ", "\n\r", "  \r"};
    file += c.text + kSeparators[random() % 5];
  }
  // The same items through a file and its read-ahead blocks.
  write_file("numbers.txt", file);
  open("numbers.txt", kOpenInput, 1);
  for (const IntegerCase& c : cases) {
    const long double value = file_input_number(1, kNumberUnsigned);
    const uint32_t error = take_error();
    const bool fits = c.magnitude <= 18446744073709551615ULL && (!c.negative || c.magnitude == 0);
    // An out-of-range item gives error 6 and is still consumed, because the next read must yield
    // the next case.
    ASSERT_EQ(error, fits ? 0u : 6u) << c.text;
    if (fits) {
      EXPECT_EQ(value, static_cast<long double>(static_cast<uint64_t>(c.magnitude))) << c.text;
    }
  }
  // Once every item has been read, one more read gives error 62.
  file_input_number(1, kNumberSigned);
  EXPECT_EQ(take_error(), 62u);
}

// Bytes that look like numbers and bytes that do not, cut anywhere, some of them thousands of
// digits long: every item ends, converts in range or not at all, and the readers never step
// outside their data.
TEST_F(FilesTest, MalformedTruncatedAndOversizedItems) {
  std::mt19937 random(77);
  const std::string alphabet = "0123456789+-.eEdD&HhOoFf ,\r\n\t\x1a\"x";
  for (int k = 0; k < 4000; ++k) {
    std::string bytes;
    // Kind 0 is a run of 300 to 5299 bytes, all digits except the first and last. Kind 1 is
    // arbitrary bytes. Kind 2 is prefixed with "1e" and thirty nines. Every other kind uses bytes
    // from the alphabet. All kinds except 0 have 0 to 39 bytes.
    const int kind = int(random() % 10);
    const size_t length = kind == 0 ? 300 + random() % 5000 : random() % 40;
    for (size_t j = 0; j < length; ++j) {
      if (kind == 0 && j > 0 && j + 1 < length) {
        bytes.push_back(char('0' + random() % 10));  // an oversized run of digits
      } else if (kind == 1) {
        bytes.push_back(char(random() % 256));
      } else {
        bytes.push_back(alphabet[random() % alphabet.size()]);
      }
    }
    if (kind == 2) bytes = "1e" + std::string(30, '9') + bytes;
    SCOPED_TRACE(k);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    BufferText text(data, bytes.size());
    for (int items = 0; items < 200; ++items) {
      const size_t before = text.cursor();
      NumberItem item;
      const TextRead r = text_number_read(text, &item);
      ASSERT_NE(r, TextRead::failed);
      ASSERT_LE(text.cursor(), bytes.size());
      if (r == TextRead::past_end) break;
      long double value;
      // Whatever converts must lie in its type's range. A signed result must also be a whole
      // number, and a float result must be finite.
      if (number_convert(item, kNumberSigned, &value)) {
        EXPECT_TRUE(value >= -9223372036854775808.0L && value <= 9223372036854775807.0L);
        EXPECT_EQ(value, std::nearbyint(value));
      }
      if (number_convert(item, kNumberUnsigned, &value)) {
        EXPECT_TRUE(value >= 0 && value <= 18446744073709551615.0L);
      }
      if (number_convert(item, kNumberFloat, &value)) {
        EXPECT_TRUE(std::isfinite(value));
      }
      // A byte that is neither number nor separator stays for the next item: step over it.
      if (text.cursor() == before) text.advance(1);
    }
    int64_t cursor = 0;
    for (int items = 0; items < 200 && cursor < int64_t(bytes.size()); ++items) {
      const int64_t before = cursor;
      // The second reader may fail only with error 2 or 6, and it must not move the cursor when it
      // fails. The test therefore resumes after the next comma, or at the end of the data if no
      // comma follows.
      data_read_number(data, &cursor, int64_t(bytes.size()), kNumberFloat);
      const uint32_t error = take_error();
      ASSERT_TRUE(error == 0 || error == 2 || error == 6) << error;
      ASSERT_LE(cursor, int64_t(bytes.size()));
      if (error != 0) {
        ASSERT_EQ(cursor, before);
        const size_t comma = bytes.find(',', size_t(cursor));
        cursor = comma == std::string::npos ? int64_t(bytes.size()) : int64_t(comma) + 1;
      }
    }
  }
}

}  // namespace
