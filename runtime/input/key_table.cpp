// The KeyTranslationTable, built at compile time from the key layout of the PC keyboard BIOS.
#include "input/key_table.h"

#include "input/key_codes.h"

namespace {

// Marks a variant that is the row's own character: own() puts the character there, so the "!"
// row's normal and shift words both become 33.
constexpr int32_t kSame = -1;  // the row's own character

struct CharRows {
  // Each byte of this string gets its own row with the same scan code and variants, with kSame
  // resolved per byte: in ",<" the comma row's normal word is ',' and the '<' row's is '<'.
  const char* characters;  // rows sharing the scan code and variants
  int32_t scan, normal, shift, ctrl, alt;
};

// Character rows with a key of their own; rows not listed have scan code 0 and queue the
// character itself with scan byte 0 whatever the modifiers.
// clang-format off
constexpr CharRows kCharRows[] = {
    // characters  scan  normal shift   ctrl    alt
    {"\x08",       0x0E, kSame, kSame,  0x7F,   0x0E00},
    {"\t",         0x0F, kSame, 0x0F00, 0x9400, 0},
    {"\r",         0x1C, kSame, kSame,  0x0A,   0},
    {"\x1B",       0x01, kSame, kSame,  0x1B,   0},
    {" ",          0x39, kSame, kSame,  0x20,   0},
    {"!",          0x02, kSame, kSame,  0,      0x7800},
    {"\"'",        0x28, kSame, kSame,  0,      0x2800},
    {"#",          0x04, kSame, kSame,  0,      0x7A00},
    {"$",          0x05, kSame, kSame,  0,      0x7B00},
    {"%",          0x06, kSame, kSame,  0,      0x7C00},
    {"&",          0x08, kSame, kSame,  0,      0x7E00},
    {"(",          0x0A, kSame, kSame,  0,      0x8000},
    {")",          0x0B, kSame, kSame,  0,      0x8100},
    {"*",          0x09, kSame, kSame,  0,      0x7F00},
    {"+",          0x0D, kSame, kSame,  0,      0x8300},
    {",<",         0x33, kSame, kSame,  0,      0x3300},
    {"-",          0x0C, kSame, kSame,  0x1F,   0x8200},
    {".>",         0x34, kSame, kSame,  0,      0x3400},
    {"/?",         0x35, kSame, kSame,  0,      0x3500},
    {"0",          0x0B, kSame, kSame,  0,      0x8100},
    {"1",          0x02, kSame, kSame,  0,      0x7800},
    {"2",          0x03, kSame, kSame,  0x0300, 0x7900},
    {"3",          0x04, kSame, kSame,  0,      0x7A00},
    {"4",          0x05, kSame, kSame,  0,      0x7B00},
    {"5",          0x06, kSame, kSame,  0,      0x7C00},
    {"6",          0x07, kSame, kSame,  0x1E,   0x7D00},
    {"7",          0x08, kSame, kSame,  0,      0x7E00},
    {"8",          0x09, kSame, kSame,  0,      0x7F00},
    {"9",          0x0A, kSame, kSame,  0,      0x8000},
    {":;",         0x27, kSame, kSame,  0,      0x2700},
    {"=",          0x0D, kSame, kSame,  0,      0x8300},
    {"@",          0x03, kSame, kSame,  0x0300, 0x7900},
    {"[{",         0x1A, kSame, kSame,  0x1B,   0x1A00},
    {"\\|",        0x2B, kSame, kSame,  0x1C,   0x2B00},
    {"]}",         0x1B, kSame, kSame,  0x1D,   0x1B00},
    {"^",          0x07, kSame, kSame,  0x1E,   0x7D00},
    {"_",          0x0C, kSame, kSame,  0x1F,   0x8200},
    {"`~",         0x29, kSame, kSame,  0,      0x2900},
};

// Scan codes of the letters a-z.
constexpr uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

struct ExtendedRow {
  int32_t code;  // the key's code; its row is 256 + code / 256
  int32_t scan, normal, shift, ctrl, alt;
};

constexpr ExtendedRow kExtendedRows[] = {
    // code           scan  normal  shift   ctrl    alt
    {kKeyF11,         0x57, 0x8500, 0x8500, 0x8900, 0x8B00},
    {kKeyF12,         0x58, 0x8600, 0x8600, 0x8A00, 0x8C00},
    {kKeyHome,        0x47, 0x4700, 0x4700, 0x7700, 0x9700},
    {kKeyUp,          0x48, 0x4800, 0x4800, 0x8D00, 0x9800},
    {kKeyPageUp,      0x49, 0x4900, 0x4900, 0x8400, 0x9900},
    {kKeyLeft,        0x4B, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {kKeyRight,       0x4D, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {kKeyEnd,         0x4F, 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {kKeyDown,        0x50, 0x5000, 0x5000, 0x9100, 0xA000},
    {kKeyPageDown,    0x51, 0x5100, 0x5100, 0x7600, 0xA100},
    {kKeyInsert,      0x52, 0x5200, 0x5200, 0x9200, 0xA200},
    {kKeyDelete,      0x53, 0x5300, 0x5300, 0x9300, 0xA300},
};

// Words 2-5 of a keypad row hold the Num Lock off variants and words 6-9 the Num Lock on variants.
// Keypad 5 has 0 in its normal words, so without Shift it queues nothing.
struct KeypadRow {
  int32_t scan;
  int32_t normal, shift, ctrl, alt;              // Num Lock off
  int32_t num_normal, num_shift, num_ctrl, num_alt;  // Num Lock on
};

// Keypad 0-9, . / * - + Enter, in the order of their codes 100256-100271.
constexpr KeypadRow kKeypadRows[16] = {
    // scan  normal  shift   ctrl    alt     num:normal shift  ctrl    alt
    {0x52,   0x5200, '0',    0x9200, 0,      '0',       0x5200, 0x9200, 0},
    {0x4F,   0x4F00, '1',    0x7500, 0,      '1',       0x4F00, 0x7500, 0},
    {0x50,   0x5000, '2',    0x9100, 0,      '2',       0x5000, 0x9100, 0},
    {0x51,   0x5100, '3',    0x7600, 0,      '3',       0x5100, 0x7600, 0},
    {0x4B,   0x4B00, '4',    0x7300, 0,      '4',       0x4B00, 0x7300, 0},
    {0x4C,   0,      '5',    0x8F00, 0,      '5',       0,      0x8F00, 0},
    {0x4D,   0x4D00, '6',    0x7400, 0,      '6',       0x4D00, 0x7400, 0},
    {0x47,   0x4700, '7',    0x7700, 0,      '7',       0x4700, 0x7700, 0},
    {0x48,   0x4800, '8',    0x8D00, 0,      '8',       0x4800, 0x8D00, 0},
    {0x49,   0x4900, '9',    0x8400, 0,      '9',       0x4900, 0x8400, 0},
    {0x53,   0x5300, '.',    0x9300, 0,      '.',       0x5300, 0x9300, 0},
    {0x35,   '/',    '/',    0x9500, 0xA400, '/',       '/',    0x9500, 0xA400},
    {0x37,   '*',    '*',    0x9600, 0x3700, '*',       '*',    0x9600, 0x3700},
    {0x4A,   '-',    '-',    0x8E00, 0x4A00, '-',       '-',    0x8E00, 0x4A00},
    {0x4E,   '+',    '+',    0x9000, 0x4E00, '+',       '+',    0x9000, 0x4E00},
    {0x1C,   0x0D,   0x0D,   0x0A,   0xA600, 0x0D,      0x0D,   0x0A,   0xA600},
};
// clang-format on

constexpr int32_t own(int32_t word, int32_t character) {
  return word == kSame ? character : word;
}

constexpr std::array<KeyRow, kKeyTableRows> build_table() {
  // Value-initialised, so rows 256-527 start as zeros. The loops below then run in order, and a
  // later loop overwrites any row an earlier one wrote.
  std::array<KeyRow, kKeyTableRows> table{};
  // Default for every byte: scan code 0, the character itself under every modifier, and Num Lock
  // words 0. For example, byte 233 gives {233, 0, 233, 233, 233, 233, 0, 0, 0, 0}.
  for (int32_t c = 0; c < 256; ++c) table[c] = {c, 0, c, c, c, c, 0, 0, 0, 0};
  for (const CharRows& r : kCharRows) {
    for (const char* p = r.characters; *p; ++p) {
      // Going through uint8_t keeps the index within 0-255 whether char is signed or not.
      const int32_t c = uint8_t(*p);
      // Example: the "\x08" row becomes {8, 0x0E, 8, 8, 0x7F, 0x0E00, 0, 0, 0, 0}, so Alt gives an
      // extended code with scan byte 0x0E.
      table[c] = {c, r.scan, own(r.normal, c), own(r.shift, c), own(r.ctrl, c), own(r.alt, c), 0, 0,
                  0, 0};
    }
  }
  for (int32_t i = 0; i < 26; ++i) {
    const int32_t scan = kLetterScan[i];
    // Both cases share the scan code, and normal and shift keep the character. Ctrl gives 1-26 and
    // Alt gives scan * 256, so 'q' and 'Q' (i 16, scan 0x10) both get Ctrl 17 and Alt 0x1000.
    for (int32_t c : {'a' + i, 'A' + i}) table[c] = {c, scan, c, c, i + 1, scan * 256, 0, 0, 0, 0};
  }
  // Every extended row gets its identity, even for scan codes with no key. Their other words stay
  // 0 from table{}, so such rows queue nothing.
  for (int32_t s = 0; s < 256; ++s) table[kKeyTableExtended + s][kRowIdentity] = s * 256;
  for (int32_t scan = 0x3B; scan <= 0x44; ++scan) {
    // F1-F10 by scan codes 0x3B-0x44: Shift, Ctrl and Alt add 0x19, 0x23 and 0x2D to the scan
    // byte. F1 thus gives 0x3B00, 0x5400, 0x5E00 and 0x6800, and F10 gives 0x4400, 0x5D00, 0x6700
    // and 0x7100.
    table[kKeyTableExtended + scan] = {scan * 256,
                                       scan,
                                       scan * 256,
                                       (scan + 0x19) * 256,
                                       (scan + 0x23) * 256,
                                       (scan + 0x2D) * 256,
                                       0,
                                       0,
                                       0,
                                       0};
  }
  for (const ExtendedRow& r : kExtendedRows) {
    // Indexed by the code's high part, matching its identity word. This loop runs after the F1-F10
    // loop, so wherever both write the same row, this one stays.
    table[kKeyTableExtended + r.code / 256] = {r.code, r.scan, r.normal, r.shift, r.ctrl,
                                               r.alt,  0,      0,        0,       0};
  }
  for (int32_t i = 0; i < 16; ++i) {
    const KeypadRow& r = kKeypadRows[i];
    // Only these 16 rows fill the Num Lock words. Row 512 + i takes the i-th entry of kKeypadRows,
    // with identity kKeyKeypad0 + i.
    table[kKeyTableKeypad + i] = {kKeyKeypad0 + i, r.scan,      r.normal,   r.shift,  r.ctrl, r.alt,
                                  r.num_normal,    r.num_shift, r.num_ctrl, r.num_alt};
  }
  return table;
}

}  // namespace

// constinit requires the table to be built at compile time, so it is complete before any static
// initialiser or thread reads it.
constinit const std::array<KeyRow, kKeyTableRows> KeyTranslationTable = build_table();
