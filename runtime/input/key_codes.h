// KeyCode values: characters 1-255, scan code * 256 for extended keys, 100000 + n for the
// modifier, lock, Pause and Break keys, 200000 + n for internal states.
#pragma once
#include <cstdint>

using KeyCode = int32_t;

constexpr KeyCode kKeyF1 = 0x3B00;
constexpr KeyCode kKeyF10 = 0x4400;
constexpr KeyCode kKeyF11 = 0x8500;
constexpr KeyCode kKeyF12 = 0x8600;
constexpr KeyCode kKeyHome = 0x4700;
constexpr KeyCode kKeyUp = 0x4800;
constexpr KeyCode kKeyPageUp = 0x4900;
constexpr KeyCode kKeyLeft = 0x4B00;
constexpr KeyCode kKeyRight = 0x4D00;
constexpr KeyCode kKeyEnd = 0x4F00;
constexpr KeyCode kKeyDown = 0x5000;
constexpr KeyCode kKeyPageDown = 0x5100;
constexpr KeyCode kKeyInsert = 0x5200;
constexpr KeyCode kKeyDelete = 0x5300;

constexpr KeyCode kKeyPause = 100019;
constexpr KeyCode kKeyCtrlBreakAlternate = 100296;  // breaks the run when Ctrl is held
constexpr KeyCode kKeyNumLock = 100300;
constexpr KeyCode kKeyCapsLock = 100301;
constexpr KeyCode kKeyScrollLock = 100302;
constexpr KeyCode kKeyRightShift = 100303;
constexpr KeyCode kKeyLeftShift = 100304;
constexpr KeyCode kKeyRightCtrl = 100305;
constexpr KeyCode kKeyLeftCtrl = 100306;
constexpr KeyCode kKeyRightAlt = 100307;
constexpr KeyCode kKeyLeftAlt = 100308;
constexpr KeyCode kKeySysReq = 100317;
constexpr KeyCode kKeyBreak = 100318;

// Keypad keys: 0-9, then . / * - + Enter. No event source produces them; key_held maps to them.
constexpr KeyCode kKeyKeypad0 = 100256;
constexpr KeyCode kKeyKeypadPeriod = 100266;
constexpr KeyCode kKeyKeypadDivide = 100267;
constexpr KeyCode kKeyKeypadEnter = 100271;
// The keypad's cursor block without Num Lock: Insert, End, Down, Page Down, Left, 5, Right,
// Home, Up, Page Up, Delete.
constexpr KeyCode kKeyKeypadCursorFirst = 200000;

constexpr KeyCode kKeyScrollLockState = 200011;  // held while Scroll Lock is on
constexpr KeyCode kKeyInsertState = 200012;      // held while insert mode is on
constexpr KeyCode kKeyNull = 200013;             // a key reported with code 0
