// Key reports by native key number: releases paired with their presses, the keyboard's state
// taken back when the window gets the focus, and the Pause, Scroll Lock and Num Lock keys.
#include <cstdint>
#include <vector>

#include "core/conv_memory.h"
#include "core/run_state.h"
#include "input/held_keys.h"
#include "input/input_init.h"
#include "input/key_codes.h"
#include "input/key_events.h"
#include "input/keyboard_fixture.h"
#include "input/window_keys.h"
#include "platform/key_state.h"

namespace {

using Hits = std::vector<int32_t>;

// Native numbers as the usual X keyboard map has them.
constexpr uint32_t kNativeA = 38, kNativeShift = 50, kNativeCtrl = 37, kNativeAlt = 64;
constexpr uint32_t kNativePause = 127, kNativeScrollLock = 78;

struct Keyboard {
  uint8_t down[32] = {};
  int32_t modifier[256] = {};
  Keyboard& press(uint32_t native, int32_t modifier_code = 0) {
    down[native / 8] |= uint8_t(1u << (native % 8));
    modifier[native] = modifier_code;
    return *this;
  }
};

class NativeKeysTest : public InputTest {};

TEST_F(NativeKeysTest, ReleaseEndsTheCodeItsPressSent) {
  // a, then Shift; a comes up while Shift makes it an A, Shift comes up after.
  on_native_key(kNativeA, 'a', true);
  on_native_key(kNativeShift, kKeyLeftShift, true);
  on_native_key(kNativeA, 'A', false);
  on_native_key(kNativeShift, kKeyLeftShift, false);
  EXPECT_EQ(drain_key_hits(), (Hits{'a', kKeyLeftShift, -'a', -kKeyLeftShift}));
  EXPECT_EQ(held_key_count(), 0);

  // A repeat that comes out as another code ends the first.
  on_native_key(kNativeA, 'a', true);
  on_native_key(kNativeA, 'a', true);
  on_native_key(kNativeA, 'A', true);
  on_native_key(kNativeA, 'a', false);
  EXPECT_EQ(drain_key_hits(), (Hits{'a', 'a', -'a', 'A', -'A'}));
  EXPECT_EQ(held_key_count(), 0);
  EXPECT_EQ(drain_ring(), (RingEntries{{'a', 0x1E}, {'a', 0x1E}, {'a', 0x1E}, {'A', 0x1E}}));
}

TEST_F(NativeKeysTest, ReleaseOfAnUnseenPressEndsOnlyAHeldCode) {
  key_down_from_state(kKeyLeftShift);  // down at start-up
  drain_key_hits();
  on_native_key(kNativeShift, kKeyLeftShift, false);
  on_native_key(kNativeA, 'a', false);  // pressed before the window had the focus
  on_native_key(300, 'b', true);        // no such native key
  on_native_key(kNativeA, 0, true);     // a key without a code
  EXPECT_EQ(drain_key_hits(), (Hits{-kKeyLeftShift}));
  EXPECT_EQ(held_key_count(), 0);
  EXPECT_EQ(ConvMemory[0x417], 0x00);
}

TEST_F(NativeKeysTest, KeyboardStateReleasesWhatIsUpAndPressesModifiersThatAreDown) {
  on_native_key(kNativeAlt, kKeyLeftAlt, true);
  on_native_key(kNativeA, 'a', true);
  drain_key_hits();
  ASSERT_EQ(ConvMemory[0x417], 0x08);

  // Focus back: Alt and a came up elsewhere, Ctrl went down elsewhere.
  on_native_keyboard_state(Keyboard{}.press(kNativeCtrl, kKeyLeftCtrl).down,
                           Keyboard{}.press(kNativeCtrl, kKeyLeftCtrl).modifier);
  const Hits hits = drain_key_hits();
  EXPECT_EQ(hits, (Hits{-'a', -kKeyLeftAlt, kKeyLeftCtrl})) << "natives are visited in order";
  EXPECT_EQ(ConvMemory[0x417], 0x04);
  EXPECT_EQ(ConvMemory[0x418], 0x01);

  // Its release pairs with the press the state made.
  on_native_key(kNativeCtrl, kKeyLeftCtrl, false);
  EXPECT_EQ(drain_key_hits(), (Hits{-kKeyLeftCtrl}));

  // Nothing changes when the state agrees with the held keys.
  on_native_key(kNativeShift, kKeyLeftShift, true);
  drain_key_hits();
  Keyboard shift_down;
  shift_down.press(kNativeShift, kKeyLeftShift);
  on_native_keyboard_state(shift_down.down, shift_down.modifier);
  EXPECT_EQ(drain_key_hits(), Hits{});
  EXPECT_EQ(ConvMemory[0x417], 0x02);
  on_native_keyboard_state(Keyboard{}.down, Keyboard{}.modifier);
  EXPECT_EQ(drain_key_hits(), (Hits{-kKeyLeftShift}));
  EXPECT_EQ(held_key_count(), 0);
}

TEST_F(NativeKeysTest, PauseKeyIsBreakWithCtrl) {
  on_native_pause_key(kNativePause, false, true);
  EXPECT_EQ(paused.load() & 1, 1);
  on_native_pause_key(kNativePause, false, false);
  EXPECT_EQ(key_held(kKeyPause), 0);
  on_native_key(kNativeA, 'x', true);  // ends the pause
  on_native_key(kNativeA, 'x', false);
  EXPECT_EQ(paused.load() & 1, 0);

  on_native_key(kNativeCtrl, kKeyLeftCtrl, true);
  on_native_pause_key(kNativePause, false, true);
  // Ctrl comes up first: the release still ends Break, not Pause.
  on_native_key(kNativeCtrl, kKeyLeftCtrl, false);
  on_native_pause_key(kNativePause, false, false);
  EXPECT_EQ(program_ended.load(), 1);
  EXPECT_EQ(held_key_count(), 0);
  EXPECT_EQ(drain_key_hits(), (Hits{-kKeyPause, -'x', kKeyLeftCtrl, -kKeyLeftCtrl, -kKeyBreak}));
}

TEST_F(NativeKeysTest, ScrollLockReachesTheKeyLayerAndCtrlScrollLockBreaks) {
  platform_key_state_set_for_test(nullptr);  // the toggle the presses keep
  const bool toggle = platform_key_state().scroll_lock_on;
  on_native_scroll_lock_key(kNativeScrollLock, true);
  EXPECT_EQ(ConvMemory[0x418] & 0x10, 0x10);
  EXPECT_EQ(ConvMemory[0x417] & 0x10, 0x10);
  on_native_scroll_lock_key(kNativeScrollLock, false);
  EXPECT_EQ(ConvMemory[0x418] & 0x10, 0);
  EXPECT_NE(platform_key_state().scroll_lock_on, toggle);
  EXPECT_EQ(drain_key_hits(), (Hits{kKeyScrollLock, -kKeyScrollLock}));

  on_native_key(kNativeCtrl, kKeyRightCtrl, true);
  on_native_scroll_lock_key(kNativeScrollLock, true);
  EXPECT_EQ(program_ended.load(), 1);
  on_native_scroll_lock_key(kNativeScrollLock, false);
  on_native_key(kNativeCtrl, kKeyRightCtrl, false);
  // Break leaves the toggle and the key layer's state as they were.
  EXPECT_NE(platform_key_state().scroll_lock_on, toggle);
  EXPECT_EQ(ConvMemory[0x417] & 0x10, 0x10);
  on_native_scroll_lock_key(kNativeScrollLock, true);
  on_native_scroll_lock_key(kNativeScrollLock, false);
  EXPECT_EQ(platform_key_state().scroll_lock_on, toggle);
  EXPECT_EQ(ConvMemory[0x417] & 0x10, 0);
}

TEST_F(NativeKeysTest, CtrlNumLockPausesOnEveryPress) {
  on_native_num_lock_key(true);  // without Ctrl the synchronisation follows the toggle
  on_native_num_lock_key(false);
  EXPECT_EQ(paused.load(), 0);
  EXPECT_EQ(key_held(kKeyNumLock), 0);

  on_native_key(kNativeCtrl, kKeyLeftCtrl, true);
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    // The toggle as the window system leaves it after this press.
    PlatformKeyState toggled;
    toggled.num_lock_on = press == 0;
    platform_key_state_set_for_test(&toggled);
    on_native_num_lock_key(true);
    EXPECT_EQ(paused.load() & 1, 1);
    on_native_num_lock_key(false);
    lock_keys_sync();
    EXPECT_EQ(paused.load() & 1, 1) << "the toggle's change does not end the pause";
    EXPECT_EQ(key_held(kKeyNumLock), toggled.num_lock_on ? 1 : 0);
    on_native_key(kNativeA, 'x', true);  // ends the pause
    on_native_key(kNativeA, 'x', false);
    EXPECT_EQ(paused.load() & 1, 0);
  }
  EXPECT_EQ(drain_ring(), RingEntries{});
}

}  // namespace
