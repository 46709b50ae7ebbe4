// Window key reports turned into key-hit values, BIOS key codes and flag bytes.
#include <gtest/gtest.h>

#include <vector>

#include "core/conv_memory.h"
#include "core/events.h"
#include "core/run_state.h"
#include "input/held_keys.h"
#include "input/key_codes.h"
#include "input/key_events.h"
#include "input/key_ring.h"
#include "input/key_table.h"
#include "input/keyboard_fixture.h"
#include "input/scan_port.h"
#include "input/window_keys.h"
#include "strings/string_store.h"

namespace {

// The toolkit's special-key numbers of the modifiers.
constexpr int kLeftShift = 112, kRightShift = 113, kLeftCtrl = 114, kRightCtrl = 115;
// S, C and A are the toolkit's modifier bits that accompany a character report.
constexpr int kLeftAlt = 116, kRightAlt = 117;
constexpr int S = kModifierShift, C = kModifierCtrl, A = kModifierAlt;

class KeyTranslationTest : public InputTest {};

// One keystroke of the table below: its modifiers are held around it, the key is pressed and
// released, and what reached the ring and the key-hit queue is compared.
struct Stroke {
  const char* name;
  std::vector<int> held;  // modifier special keys pressed first, released after
  bool special;           // key is a special-key number, else a character
  int key;
  int modifiers;  // what the toolkit reports with a character
  // The (character, scan) pairs the ring receives; empty where the stroke never reaches the ring.
  RingEntries ring;
  std::vector<int32_t> hits;  // from the press and the release of the key
};

// Key-hit values follow the key, not the character sent: Ctrl+c arrives as 3 yet gives 99,
// Ctrl+Enter arrives as 10 and gives 13, and Delete's 127 gives 21248, which is 0x5300. In these
// rows modifiers change a special key's scan code in the ring but not its key-hit value.
TEST_F(KeyTranslationTest, ModifierAndKeyGiveRingCodesAndKeyHits) {
  const Stroke strokes[] = {
      {"a", {}, false, 'a', 0, {{0x61, 0x1E}}, {97, -97}},
      {"Shift+A", {kLeftShift}, false, 'A', S, {{0x41, 0x1E}}, {65, -65}},
      {"Ctrl+c", {kLeftCtrl}, false, 3, C, {{0x03, 0x2E}}, {99, -99}},
      {"Ctrl+Shift+c", {kRightCtrl, kLeftShift}, false, 3, C | S, {{0x03, 0x2E}}, {67, -67}},
      {"Alt+A", {kLeftAlt}, false, 'A', A, {{0x00, 0x1E}}, {65, -65}},
      {"Alt+Tab", {kLeftAlt}, false, 9, A, {}, {9, -9}},
      {"Alt+Esc", {kRightAlt}, false, 27, A, {}, {27, -27}},
      {"Alt+Space", {kLeftAlt}, false, ' ', A, {}, {32, -32}},
      {"Ctrl+1", {kLeftCtrl}, false, '1', C, {}, {49, -49}},
      {"Shift+Tab", {kLeftShift}, false, 9, S, {{0x00, 0x0F}}, {9, -9}},
      {"Ctrl+2", {kLeftCtrl}, false, '2', C, {{0x00, 0x03}}, {50, -50}},
      {"Ctrl+@", {kLeftCtrl, kRightShift}, false, '@', C | S, {{0x00, 0x03}}, {64, -64}},
      {"Ctrl+6", {kLeftCtrl}, false, '6', C, {{0x1E, 0x07}}, {54, -54}},
      {"Ctrl+Enter", {kLeftCtrl}, false, 10, C, {{0x0A, 0x1C}}, {13, -13}},
      {"Enter", {}, false, 13, 0, {{0x0D, 0x1C}}, {13, -13}},
      {"Backspace", {}, false, 8, 0, {{0x08, 0x0E}}, {8, -8}},
      {"Alt+Backspace", {kLeftAlt}, false, 8, A, {{0x00, 0x0E}}, {8, -8}},
      {"Delete", {}, false, 127, 0, {{0x00, 0x53}}, {21248, -21248}},
      {"Ctrl+Delete", {kLeftCtrl}, false, 127, C, {{0x00, 0x93}}, {21248, -21248}},
      {"e acute", {}, false, 0xE9, 0, {{0xE9, 0x00}}, {233, -233}},
      {"Alt+128", {kLeftAlt}, false, 128, A, {{0x80, 0x00}}, {128, -128}},
      {"Ctrl+Shift+255", {kLeftCtrl, kLeftShift}, false, 255, C | S, {{0xFF, 0x00}}, {255, -255}},
      {"F1", {}, true, 1, 0, {{0x00, 0x3B}}, {0x3B00, -0x3B00}},
      {"Shift+F1", {kRightShift}, true, 1, 0, {{0x00, 0x54}}, {0x3B00, -0x3B00}},
      {"Ctrl+F1", {kLeftCtrl}, true, 1, 0, {{0x00, 0x5E}}, {0x3B00, -0x3B00}},
      {"Alt+F10", {kLeftAlt}, true, 10, 0, {{0x00, 0x71}}, {0x4400, -0x4400}},
      {"Ctrl+F11", {kRightCtrl}, true, 11, 0, {{0x00, 0x89}}, {0x8500, -0x8500}},
      {"Alt+F12", {kRightAlt}, true, 12, 0, {{0x00, 0x8C}}, {0x8600, -0x8600}},
      {"Up", {}, true, 101, 0, {{0x00, 0x48}}, {18432, -18432}},
      {"Ctrl+Up", {kLeftCtrl}, true, 101, 0, {{0x00, 0x8D}}, {18432, -18432}},
      {"Shift+Left", {kLeftShift}, true, 100, 0, {{0x00, 0x4B}}, {0x4B00, -0x4B00}},
      {"Alt+Page Down", {kLeftAlt}, true, 105, 0, {{0x00, 0xA1}}, {0x5100, -0x5100}},
      {"Home", {}, true, 106, 0, {{0x00, 0x47}}, {0x4700, -0x4700}},
      {"Num Lock special key is ignored", {}, true, 109, 0, {}, {}},
      {"Delete special key is ignored", {}, true, 111, 0, {}, {}},
  };
  for (const Stroke& s : strokes) {
    SCOPED_TRACE(s.name);
    for (int m : s.held) on_special_key(m, true);
    // Discards the modifiers' own key hits so that only the stroke's press and release are
    // compared.
    drain_key_hits();
    const auto send = [&](bool down) {
      if (s.special)
        on_special_key(s.key, down);
      else
        on_char_key(uint8_t(s.key), down, s.modifiers);
    };
    send(true);
    send(false);
    // Alt+Tab, Alt+Esc, Alt+Space and Ctrl+1 reach the key-hit queue but leave the ring empty.
    EXPECT_EQ(drain_ring(), s.ring);
    EXPECT_EQ(drain_key_hits(), s.hits);
    for (int m : s.held) on_special_key(m, false);
    drain_key_hits();
    // With every modifier released nothing stays held to leak into the next row.
    EXPECT_EQ(held_key_count(), 0);
  }
}

// With Alt held, Enter is consumed: neither the ring nor the key-hit queue sees it.
TEST_F(KeyTranslationTest, AltEnterIsSwallowed) {
  on_special_key(kLeftAlt, true);
  drain_key_hits();
  on_char_key(13, true, A);
  EXPECT_EQ(drain_ring(), RingEntries{});
  EXPECT_EQ(drain_key_hits(), std::vector<int32_t>{});
  EXPECT_EQ(scan_code_port_read(), 0x38);  // the Alt make code; Enter left no trace
  EXPECT_EQ(attention_pending.load(), 0);
}

// Rows 0 to 255 are characters and 256 plus a scan code are extended keys; Alt and extended values
// carry the scan in the high byte, such as 0x1000 for Alt+q whose scan is 0x10.
TEST_F(KeyTranslationTest, TableRowsMatchTheBiosLayout) {
  const auto& t = KeyTranslationTable;
  EXPECT_EQ(t[0x1B][kRowScan], 0x01);
  EXPECT_EQ(t['\''][kRowAlt], 0x2800);
  EXPECT_EQ(t['z'][kRowScan], 0x2C);
  EXPECT_EQ(t['Z'][kRowCtrl], 26);
  EXPECT_EQ(t['q'][kRowAlt], 0x1000);
  EXPECT_EQ(t['~'][kRowScan], 0x29);
  EXPECT_EQ(t[127][kRowScan], 0);
  EXPECT_EQ(t[256 + 0x44][kRowCtrl], 0x6700);
  EXPECT_EQ(t[256 + 0x85][kRowScan], 0x57);
  EXPECT_EQ(t[256 + 0x53][kRowAlt], 0xA300);
  EXPECT_EQ(t[256 + 0x4C][kRowNormal], 0);
  // Only 99 character rows carry a scan code, so 127 and characters above it have none.
  int char_rows_with_scan = 0;
  for (int c = 0; c < 256; ++c) char_rows_with_scan += t[c][kRowScan] != 0;
  EXPECT_EQ(char_rows_with_scan, 5 + 94);  // Backspace, Tab, Enter, Esc, Space; ! to ~
}

// Each modifier sets its bit in 0x417; 0x418 marks only the left Ctrl and Alt, and 0x496 marks the
// right ones on top of its 0x10 bit, so right Ctrl gives 0x10 | 0x01 = 0x11.
TEST_F(KeyTranslationTest, ModifierFlagBytes) {
  struct Case {
    int key;
    uint8_t flags1, flags2, flags3;
  };
  const Case cases[] = {
      {kLeftShift, 0x02, 0x00, 0x10}, {kRightShift, 0x01, 0x00, 0x10},
      {kLeftCtrl, 0x04, 0x01, 0x10},  {kRightCtrl, 0x04, 0x00, 0x11},
      {kLeftAlt, 0x08, 0x02, 0x10},   {kRightAlt, 0x08, 0x00, 0x12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    on_special_key(c.key, true);
    EXPECT_EQ(ConvMemory[0x417], c.flags1);
    EXPECT_EQ(ConvMemory[0x418], c.flags2);
    EXPECT_EQ(ConvMemory[0x496], c.flags3);
    on_special_key(c.key, false);
    // Release clears both shift-flag bytes and leaves 0x496 at its resting 0x10.
    EXPECT_EQ(ConvMemory[0x417], 0);
    EXPECT_EQ(ConvMemory[0x418], 0);
    EXPECT_EQ(ConvMemory[0x496], 0x10);
  }
  // Modifier presses alone never reach the ring.
  EXPECT_EQ(drain_ring(), RingEntries{});
}

// Special key 108 flips bit 0x80 of 0x417 on a fresh unshifted press, and sets 0x80 in 0x418 only
// while it is down.
TEST_F(KeyTranslationTest, InsertTogglesInsertMode) {
  on_special_key(108, true);
  EXPECT_EQ(ConvMemory[0x417], 0x80);
  EXPECT_EQ(ConvMemory[0x418], 0x80);
  on_special_key(108, true);  // auto-repeat: no second toggle
  EXPECT_EQ(ConvMemory[0x417], 0x80);
  on_special_key(108, false);
  EXPECT_EQ(ConvMemory[0x417], 0x80);
  EXPECT_EQ(ConvMemory[0x418], 0x00);
  on_special_key(kLeftShift, true);
  on_special_key(108, true);  // Shift+Insert leaves the mode alone
  on_special_key(108, false);
  on_special_key(kLeftShift, false);
  EXPECT_EQ(ConvMemory[0x417], 0x80);
  on_special_key(108, true);
  on_special_key(108, false);
  EXPECT_EQ(ConvMemory[0x417], 0x00);
  // Every press, the repeat and Shift+Insert included, still puts (0, 0x52) in the ring: four
  // entries.
  EXPECT_EQ(drain_ring(), (RingEntries{{0, 0x52}, {0, 0x52}, {0, 0x52}, {0, 0x52}}));
}

// on_window_key returns true for keys it consumes. Pause sets bit 0 of paused and raises
// attention; the next character press only clears that bit, so its press reaches neither store
// while its release is still reported.
TEST_F(KeyTranslationTest, PauseThenAKey) {
  EXPECT_TRUE(on_window_key(kKeyPause, 1));
  EXPECT_EQ(paused.load() & 1, 1);
  EXPECT_EQ(attention_pending.load(), 1);
  EXPECT_TRUE(on_window_key(kKeyPause, 0));
  on_char_key('x', true, 0);  // only ends the pause
  EXPECT_EQ(paused.load() & 1, 0);
  on_char_key('x', false, 0);
  on_char_key('y', true, 0);
  on_char_key('y', false, 0);
  // The Pause release is reported but not its press, and 'x' appears only as a release.
  EXPECT_EQ(drain_key_hits(), (std::vector<int32_t>{-kKeyPause, -'x', 'y', -'y'}));
  EXPECT_EQ(drain_ring(), (RingEntries{{'y', 0x15}}));
}

// Ctrl held with Num Lock is a second way to set the pause bit.
TEST_F(KeyTranslationTest, CtrlNumLockPauses) {
  on_special_key(kLeftCtrl, true);
  key_down(kKeyNumLock);
  EXPECT_EQ(paused.load() & 1, 1);
}

// Break and Ctrl+Scroll Lock set program_ended unless program_handles_close is set, in which case
// program_ended stays 0 and close_request gets 2; either way sleep_wake is set and the ring stays
// empty.
TEST_F(KeyTranslationTest, BreakEndsTheRunOrAsksTheProgram) {
  struct Case {
    const char* name;
    int32_t handles_close;
    bool ctrl_scroll_lock;
    uint8_t ended;
    int32_t close_bits;
  };
  const Case cases[] = {
      {"Break", 0, false, 1, 0},
      {"Break, program handles closing", 1, false, 0, 2},
      {"Ctrl+Scroll Lock", 0, true, 1, 0},
      {"Ctrl+Scroll Lock, program handles closing", 1, true, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program_ended.store(0);
    close_request.store(0);
    program_handles_close.store(c.handles_close);
    sleep_wake.store(0);
    if (c.ctrl_scroll_lock) {
      on_special_key(kRightCtrl, true);
      key_down(kKeyScrollLock);
      key_up(kKeyScrollLock);
      on_special_key(kRightCtrl, false);
    } else {
      EXPECT_TRUE(on_window_key(kKeyBreak, 1));
      EXPECT_TRUE(on_window_key(kKeyBreak, 0));
    }
    EXPECT_EQ(program_ended.load(), c.ended);
    EXPECT_EQ(close_request.load(), c.close_bits);
    EXPECT_EQ(sleep_wake.load(), 1);
    EXPECT_EQ(drain_ring(), RingEntries{});
  }
  // An ordinary key is not consumed by on_window_key and queues no key hit of its own.
  EXPECT_FALSE(on_window_key('a', 1));
  // The releases are reported; the breaking presses are not.
  for (int32_t v : drain_key_hits()) {
    EXPECT_NE(v, kKeyBreak);
    EXPECT_NE(v, kKeyScrollLock);
    EXPECT_NE(v, 'a');
  }
}

// Three auto-repeated presses give three key hits and three ring entries but one held key, and the
// scan-code queue gets one make, 0x1E, and one break, 0x1E | 0x80 = 0x9E.
TEST_F(KeyTranslationTest, AutoRepeatQueuesEveryPressButHoldsOnce) {
  for (int i = 0; i < 3; ++i) on_char_key('a', true, 0);
  EXPECT_EQ(held_key_count(), 1);
  on_char_key('a', false, 0);
  EXPECT_EQ(drain_key_hits(), (std::vector<int32_t>{97, 97, 97, -97}));
  EXPECT_EQ(drain_ring(), (RingEntries{{'a', 0x1E}, {'a', 0x1E}, {'a', 0x1E}}));
  ASSERT_EQ(scan_code_queue.count, 2);
  EXPECT_EQ(scan_code_queue.bytes[0], 0x1E);
  EXPECT_EQ(scan_code_queue.bytes[1], 0x9E);
  EXPECT_EQ(held_key_count(), 0);
}

// The ring keeps 15 keys, but the key-hit queue is separate and still receives all 16 presses.
TEST_F(KeyTranslationTest, SixteenthKeyDroppedButStillHit) {
  for (int i = 0; i < 16; ++i) {
    on_char_key(uint8_t('a' + i), true, 0);
    on_char_key(uint8_t('a' + i), false, 0);
  }
  EXPECT_EQ(drain_ring().size(), 15u);
  int presses = 0;
  for (int32_t v : drain_key_hits()) presses += v > 0;
  EXPECT_EQ(presses, 16);
}

// The port returns the latest scan byte: Left Shift's make is 0x2A and its release 0x2A | 0x80 =
// 0xAA.
TEST_F(KeyTranslationTest, DataPort) {
  EXPECT_EQ(scan_code_port_read(), 0x81);
  on_special_key(kLeftShift, true);
  EXPECT_EQ(scan_code_port_read(), 0x2A);
  on_char_key('A', true, S);
  EXPECT_EQ(scan_code_port_read(), 0x1E);
  on_char_key('A', false, S);
  on_special_key(kLeftShift, false);
  EXPECT_EQ(scan_code_port_read(), 0xAA);
  for (int i = 0; i < 300; ++i) {  // a full queue keeps the newest 256 bytes
    on_char_key(i % 2 ? 'b' : 'c', true, 0);
    on_char_key(i % 2 ? 'b' : 'c', false, 0);
  }
  EXPECT_EQ(scan_code_queue.count, 256);
  // The last of the 300 keys, i = 299, is odd and so 'b', whose scan 0x30 gives the final break
  // byte 0xB0.
  EXPECT_EQ(scan_code_queue.bytes[255], 0x30 + 0x80);
}

// key_held for a plain code also counts a held keypad code for the same key, such as 100264 for
// '8' and kKeyKeypadEnter for 13.
TEST_F(KeyTranslationTest, KeyHeldAcceptsKeypadEquivalents) {
  hold_key(100264);  // keypad 8
  hold_key(200008);  // keypad Up
  hold_key(kKeyKeypadEnter);
  EXPECT_EQ(key_held('8'), 1);
  EXPECT_EQ(key_held(kKeyUp), 1);
  EXPECT_EQ(key_held(13), 1);
  EXPECT_EQ(key_held('7'), 0);
  EXPECT_EQ(key_held(kKeyDown), 0);
  hold_key(kKeyUp);  // no code is held twice
  hold_key(kKeyUp);
  // hold_key ignores a code already held, so the three earlier codes plus kKeyUp make four.
  EXPECT_EQ(held_key_count(), 4);
}

// key_supply_native attaches 301 to the next key_down only; code 0 is held as kKeyNull and puts
// (0, 0) in the ring.
TEST_F(KeyTranslationTest, NullKeyAndNativeNumbers) {
  key_supply_native(301);
  key_down(0);
  EXPECT_EQ(key_held(kKeyNull), 1);
  EXPECT_EQ(held_key_native(kKeyNull), 301);
  key_down('q');  // the supply was used up
  EXPECT_EQ(held_key_native('q'), 0);
  key_up('q');
  key_up(0);
  EXPECT_EQ(drain_key_hits(), (std::vector<int32_t>{kKeyNull, 'q', -'q', -kKeyNull}));
  EXPECT_EQ(drain_ring(), (RingEntries{{0, 0}, {'q', 0x10}}));
}

// Presses, Pause included, set sleep_wake; releases leave it alone.
TEST_F(KeyTranslationTest, EveryPressWakesASleep) {
  on_char_key('a', true, 0);
  EXPECT_EQ(sleep_wake.load(), 1);
  sleep_wake.store(0);
  on_char_key('a', false, 0);
  EXPECT_EQ(sleep_wake.load(), 0);
  on_window_key(kKeyPause, 1);
  EXPECT_EQ(sleep_wake.load(), 1);
}

// Entry 1 with a handler and state 1 catches F1: each press and repeat adds to pending, and the
// key, its release too, reaches neither store.
TEST_F(KeyTranslationTest, KeyEventTakesTheKey) {
  KeyEventEntry& f1 = KeyEventTable[1];
  f1.handler = 7;
  f1.state = 1;
  on_special_key(1, true);
  on_special_key(1, true);  // a repeat is a second occurrence
  on_special_key(1, false);
  EXPECT_EQ(f1.pending, 2);
  EXPECT_EQ(attention_pending.load(), 1);
  EXPECT_EQ(drain_key_hits(), std::vector<int32_t>{});
  EXPECT_EQ(drain_ring(), RingEntries{});
  f1.state = 0;  // off: the key goes through again, with its release
  on_special_key(1, true);
  on_special_key(1, false);
  EXPECT_EQ(drain_key_hits(), (std::vector<int32_t>{0x3B00, -0x3B00}));

  f1.state = 2;  // stopped: the occurrence is remembered as one
  on_special_key(1, true);
  on_special_key(1, true);
  on_special_key(1, false);
  EXPECT_EQ(f1.pending, 1);
}

// Entry 15 fires on scan code 0x1E only when the held modifiers equal its mask exactly: Ctrl alone
// matches, Ctrl with Shift or with Alt does not.
TEST_F(KeyTranslationTest, ScanCodeEventMatchesModifiers) {
  KeyEventEntry& e = KeyEventTable[15];
  e.handler = 3;
  e.state = 1;
  e.scan_code = 0x1E;  // the a key
  e.modifiers = 0x04;  // with Ctrl, without Shift or Alt
  struct Case {
    const char* name;
    std::vector<int> held;
    int character, modifiers;
    int pending;
  };
  const Case cases[] = {
      {"a alone", {}, 'a', 0, 0},
      {"Ctrl+a", {kLeftCtrl}, 1, C, 1},
      {"Ctrl+Shift+a", {kLeftCtrl, kLeftShift}, 1, C | S, 0},
      {"Ctrl+Alt+a", {kRightCtrl, kRightAlt}, 1, C | A, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e.pending = 0;
    for (int m : c.held) on_special_key(m, true);
    // Ctrl+a is sent as character 1 together with the modifier bits, as in the translation table's
    // rows.
    on_char_key(uint8_t(c.character), true, c.modifiers);
    on_char_key(uint8_t(c.character), false, c.modifiers);
    for (int m : c.held) on_special_key(m, false);
    EXPECT_EQ(e.pending, c.pending);
  }

  e.scan_code = 0x48;  // Up, which needs the extended bit
  e.modifiers = 0x00;
  e.pending = 0;
  on_special_key(101, true);
  EXPECT_EQ(e.pending, 0);
  // For an extended key the mask must include 0x80, so Up matches with 0x80 but not with 0.
  e.modifiers = 0x80;
  on_special_key(101, true);
  EXPECT_EQ(e.pending, 1);
}

// A key whose code has text in its entry types that text instead of itself, each character as a
// press and release with its own scan code.
TEST_F(KeyTranslationTest, SoftKeysTypeTheirText) {
  StringDesc* hi = string_literal_z("hi");
  KeyEventTable[20].key_code = 0x3C00;  // F2
  KeyEventTable[20].key_text = hi;
  on_special_key(2, true);
  on_special_key(2, false);
  EXPECT_EQ(drain_ring(), (RingEntries{{'h', 0x23}, {'i', 0x17}}));
  EXPECT_EQ(drain_key_hits(), (std::vector<int32_t>{'h', -'h', 'i', -'i'}));

  // A text holding its own key types it once instead of expanding for ever.
  KeyEventTable[21].key_code = 'x';
  KeyEventTable[21].key_text = string_literal_z("xy");
  on_char_key('x', true, 0);
  on_char_key('x', false, 0);
  EXPECT_EQ(drain_ring(), (RingEntries{{'x', 0x2D}, {'y', 0x15}}));
  // Both texts are cleared after the checks, so neither entry expands its key any longer.
  KeyEventTable[20].key_text = nullptr;
  KeyEventTable[21].key_text = nullptr;
}

}  // namespace
