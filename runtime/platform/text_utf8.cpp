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

namespace {

// Length of the well-formed sequence starting at i (1 to 4), or 0 when the byte there cannot
// start one: a stray continuation byte, an overlong form, a surrogate, a code point beyond
// U+10FFFF, or a sequence cut short.
size_t sequence_length(const std::string& utf8, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(utf8[k]); };
  const unsigned char c = at(i);
  if (c < 0x80) return 1;
  size_t extra;
  // Bounds of the second byte; the later ones are always 80-BF.
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (utf8.size() - i <= extra) return 0;
  if (at(i + 1) < low || at(i + 1) > high) return 0;
  for (size_t k = 2; k <= extra; ++k) {
    if ((at(i + k) & 0xC0) != 0x80) return 0;
  }
  return extra + 1;
}

}  // namespace

// Characters beyond Latin-1 become one "?" each; every byte that is not part of a well-formed
// sequence becomes one "?" of its own, so a broken sequence never swallows what follows it.
std::string utf8_to_latin1(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    const size_t length = sequence_length(utf8, i);
    if (length == 0) {
      out += '?';
      ++i;
      continue;
    }
    uint32_t code = static_cast<unsigned char>(utf8[i]) & (length == 1 ? 0x7F : 0x7F >> length);
    for (size_t k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    out += code <= 0xFF ? char(code) : '?';
    i += length;
  }
  return out;
}
