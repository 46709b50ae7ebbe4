// Numeric items as the input and data statements read them: "&H" hexadecimal, "&O" octal, or
// decimal with sign, point and exponent; and their exact conversion to the program's types.
#pragma once
#include <cstdint>
#include <string>

// Types a numeric item is converted to.
constexpr int32_t kNumberSigned = 0;    // signed 64-bit integer
constexpr int32_t kNumberUnsigned = 1;  // unsigned 64-bit integer
constexpr int32_t kNumberFloat = 2;     // floating point

// Bytes to scan, looked at before they are taken.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte, -1 at the end, -2 after an error.
  virtual int32_t peek() = 0;
  virtual void take() = 0;
};

struct NumberItem {
  enum Kind { kEmpty, kRadix, kDecimal };
  Kind kind = kEmpty;
  bool negative = false;
  uint64_t radix_value = 0;
  bool radix_overflow = false;
  std::string digits;    // significant decimal digits, no leading zeros
  int64_t exponent = 0;  // the value is digits x 10^exponent
};

// Scans one item from the source's next byte; stops at the first byte that does not fit.
NumberItem number_scan(ByteSource& source);

// The item's value in the type; false when it does not fit. Integers take the nearest value
// (halves to even); every 64-bit integer comes back exactly.
bool number_convert(const NumberItem& item, int32_t type, long double* value);
