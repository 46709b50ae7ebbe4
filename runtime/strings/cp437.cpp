// Code page 437 and Unicode: the glyph of every byte as a code point, and the way back.
#include "strings/cp437.h"

#include <algorithm>
#include <array>

namespace {

// The code point of each byte's glyph, the standard code page 437 table. Byte 0 draws nothing
// and is a space here; 127 is the house.
constexpr uint16_t kCp437CodePoints[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr Utf8Char utf8_of(uint32_t cp) {
  Utf8Char c{};
  if (cp < 0x80) {
    c.length = 1;
    c.bytes[0] = uint8_t(cp);
  } else if (cp < 0x800) {
    c.length = 2;
    c.bytes[0] = uint8_t(0xC0 | (cp >> 6));
    c.bytes[1] = uint8_t(0x80 | (cp & 0x3F));
  } else {
    c.length = 3;
    c.bytes[0] = uint8_t(0xE0 | (cp >> 12));
    c.bytes[1] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
    c.bytes[2] = uint8_t(0x80 | (cp & 0x3F));
  }
  return c;
}

constexpr std::array<Utf8Char, 256> make_utf8_table() {
  std::array<Utf8Char, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = utf8_of(kCp437CodePoints[b]);
  return table;
}

struct CodePointByte {
  uint16_t code_point;
  uint8_t byte;
};

// Characters drawn by the same glyph as one of the table's: Greek beta and mu as the sharp s
// and the micro sign, the Ohm sign as Omega.
constexpr CodePointByte kAliases[] = {{0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA}};

constexpr size_t kReverseSize = 160 + std::size(kAliases);

// Code points above 127 that have a byte, sorted for a binary search.
std::array<CodePointByte, kReverseSize> make_reverse_table() {
  std::array<CodePointByte, kReverseSize> table{};
  size_t n = 0;
  for (int b = 1; b < 256; ++b) {
    if (b >= 32 && b < 127) continue;
    table[n++] = {kCp437CodePoints[b], uint8_t(b)};
  }
  for (const CodePointByte& alias : kAliases) table[n++] = alias;
  std::sort(
      table.begin(), table.begin() + long(n),
      [](const CodePointByte& a, const CodePointByte& c) { return a.code_point < c.code_point; });
  return table;
}

}  // namespace

const std::array<Utf8Char, 256> kCp437Utf8 = make_utf8_table();

char32_t cp437_to_unicode(uint8_t byte) {
  return kCp437CodePoints[byte];
}

int32_t cp437_byte_of(uint32_t code_point) {
  if (code_point < 0x80) return int32_t(code_point);
  static const std::array<CodePointByte, kReverseSize> reverse = make_reverse_table();
  const auto it =
      std::lower_bound(reverse.begin(), reverse.end(), code_point,
                       [](const CodePointByte& e, uint32_t cp) { return e.code_point < cp; });
  if (it != reverse.end() && it->code_point == code_point) return it->byte;
  return -1;
}

void cp437_from_utf8(const uint8_t* data, size_t length, std::string* out) {
  out->clear();
  out->reserve(length);
  size_t k = 0;
  while (k < length) {
    const uint8_t b = data[k];
    if (b < 0x80) {
      out->push_back(char(b));
      ++k;
      continue;
    }
    // A well-formed sequence of two or three bytes (the table needs no more).
    uint32_t cp = 0;
    size_t n = 0;
    if ((b & 0xE0) == 0xC0 && b >= 0xC2) {
      cp = b & 0x1F;
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      n = 3;
    } else if ((b & 0xF8) == 0xF0 && b <= 0xF4) {
      cp = b & 0x07;
      n = 4;
    }
    bool valid = n > 0 && k + n <= length;
    for (size_t j = 1; valid && j < n; ++j) {
      if ((data[k + j] & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (data[k + j] & 0x3F);
    }
    if (valid && ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                  (cp >= 0xD800 && cp <= 0xDFFF))) {
      valid = false;
    }
    if (!valid) {
      // Not UTF-8: the byte is taken as a code page 437 byte already.
      out->push_back(char(b));
      ++k;
      continue;
    }
    const int32_t byte = cp437_byte_of(cp);
    out->push_back(byte < 0 ? '?' : char(byte));
    k += n;
  }
}
