// The translation of key codes into BIOS key codes by modifier.
#pragma once
#include <array>
#include <cstdint>

// Words of a row.
enum KeyRowWord : int {
  kRowIdentity = 0,  // the row's key code
  kRowScan = 1,      // scan code; 0 when the row has no key
  kRowNormal = 2,    // BIOS code with no modifier; 0 queues nothing
  kRowShift = 3,
  kRowCtrl = 4,
  kRowAlt = 5,
  // Keypad rows only: the variants with Num Lock on (words 2-5 hold those with it off).
  kRowNumLockNormal = 6,
  kRowNumLockShift = 7,
  kRowNumLockCtrl = 8,
  kRowNumLockAlt = 9,
};

// A BIOS code of 256 or more is extended: character byte 0, scan byte code / 256. A smaller one
// is a character byte that goes with the row's scan code.
using KeyRow = std::array<int32_t, 10>;

// Rows 0-255 by character, 256-511 by 256 + scan code, 512-527 the keypad keys.
constexpr int kKeyTableRows = 528;
constexpr int kKeyTableExtended = 256;
constexpr int kKeyTableKeypad = 512;
extern const std::array<KeyRow, kKeyTableRows> KeyTranslationTable;
