// Text conversions between the runtime's Latin-1 strings and UTF-8 for other programs.
#include "platform/text_utf8.h"

#include <cstdint>

std::string latin1_to_utf8(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Characters beyond Latin-1, and broken sequences, become "?".
std::string utf8_to_latin1(const std::string& utf8) {
  std::string out;
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = utf8[i];
    if (c < 0x80) {
      out += char(c);
      ++i;
      continue;
    }
    const size_t extra = (c & 0xE0) == 0xC0   ? 1
                         : (c & 0xF0) == 0xE0 ? 2
                         : (c & 0xF8) == 0xF0 ? 3
                                              : 0;
    if (extra == 0 || i + extra >= n) {
      out += '?';
      ++i;
      continue;
    }
    uint32_t code = c & (0x7F >> (extra + 1));
    for (size_t k = 1; k <= extra; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    out += code <= 0xFF ? char(code) : '?';
    i += extra + 1;
  }
  return out;
}
