// Start-up seeding from the system's key state and the frame thread's lock-key synchronisation.
#include <gtest/gtest.h>

#include "core/conv_memory.h"
#include "core/run_state.h"
#include "input/held_keys.h"
#include "input/input_init.h"
#include "input/key_codes.h"
#include "input/key_events.h"
#include "input/key_ring.h"
#include "input/keyboard_fixture.h"
#include "input/scan_port.h"
#include "platform/key_state.h"

namespace {

class LockKeysTest : public InputTest {
 protected:
  void set_system(const PlatformKeyState& s) { platform_key_state_set_for_test(&s); }
};

TEST_F(LockKeysTest, SeedingHoldsTheSystemKeysWithTheirNativeNumbers) {
  PlatformKeyState s;
  s.caps_lock_on = true;
  s.num_lock_on = true;
  s.scroll_lock_on = true;
  s.left_shift_down = true;
  s.right_ctrl_down = true;  // Ctrl with Num Lock on is not a pause at start-up
  s.left_alt_down = true;
  set_system(s);
  ring_put('z', 0x2C);
  key_hit_put(5, 0);
  input_init();
  EXPECT_EQ(held_key_native(kKeyCapsLock), 301);
  EXPECT_EQ(held_key_native(kKeyNumLock), 300);
  EXPECT_EQ(held_key_native(kKeyLeftShift), 304);
  EXPECT_EQ(held_key_native(kKeyRightCtrl), 305);
  EXPECT_EQ(held_key_native(kKeyLeftAlt), 308);
  EXPECT_EQ(key_held(kKeyScrollLockState), 1);
  // The 0x417 bits are Shift 0x02, Ctrl 0x04, Alt 0x08, Scroll Lock 0x10, Num Lock 0x20 and Caps
  // Lock 0x40, with every one set here.
  EXPECT_EQ(ConvMemory[0x417], 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40);
  // Only Left Alt's 0x02 shows in 0x418, and Right Ctrl adds nothing there.
  EXPECT_EQ(ConvMemory[0x418], 0x02);
  // Right Ctrl adds 0x01 to the 0x10 that 0x496 holds with nothing down.
  EXPECT_EQ(ConvMemory[0x496], 0x11);
  EXPECT_EQ(paused.load(), 0);
  EXPECT_EQ(program_ended.load(), 0);
  // input_init throws away the key hit and ring entry put before it, and head equals tail at 30.
  EXPECT_EQ(next_key_hit(), 0);
  EXPECT_EQ(key_ring_head(), 30);
  EXPECT_EQ(key_ring_tail(), 30);
}

TEST_F(LockKeysTest, NothingDownSeedsNothing) {
  input_init();
  EXPECT_EQ(held_key_count(), 0);
  EXPECT_EQ(ConvMemory[0x417], 0);
  EXPECT_EQ(ConvMemory[0x496], 0x10);
  EXPECT_EQ(scan_code_port_read(), 0x81);
}

TEST_F(LockKeysTest, SyncFollowsTheToggles) {
  PlatformKeyState s;
  s.caps_lock_on = true;
  s.scroll_lock_on = true;
  set_system(s);
  lock_keys_sync();
  // 0x50 is Caps Lock 0x40 plus Scroll Lock 0x10.
  EXPECT_EQ(ConvMemory[0x417], 0x50);
  EXPECT_EQ(held_key_native(kKeyCapsLock), 301);
  // A second sync with unchanged toggles adds no hit, as the single kKeyCapsLock in the drain
  // below shows.
  lock_keys_sync();  // no change, nothing new
  s.caps_lock_on = false;
  s.num_lock_on = true;
  s.scroll_lock_on = false;
  set_system(s);
  lock_keys_sync();
  // Only Num Lock's 0x20 is left.
  EXPECT_EQ(ConvMemory[0x417], 0x20);
  // Caps Lock and Num Lock changes are key presses and releases; Scroll Lock's state is not.
  EXPECT_EQ(drain_key_hits(), (std::vector<int32_t>{kKeyCapsLock, -kKeyCapsLock, kKeyNumLock}));
  EXPECT_EQ(drain_ring(), RingEntries{});
}

TEST_F(LockKeysTest, ScrollLockPressTogglesItsState) {
  key_down(kKeyScrollLock);
  // The press flips the toggle bit 0x10 in 0x417 and sets the held bit 0x10 in 0x418.
  EXPECT_EQ(ConvMemory[0x417], 0x10);
  EXPECT_EQ(ConvMemory[0x418], 0x10);
  key_down(kKeyScrollLock);  // a repeat
  key_up(kKeyScrollLock);
  // A repeat does not flip the toggle again, and the release clears only the held bit.
  EXPECT_EQ(ConvMemory[0x417], 0x10);
  EXPECT_EQ(ConvMemory[0x418], 0x00);
  key_down(kKeyScrollLock);
  key_up(kKeyScrollLock);
  EXPECT_EQ(ConvMemory[0x417], 0x00);
}

TEST_F(LockKeysTest, SystemScrollLockFollowsItsPresses) {
  // With nullptr the real system state is read, so the test checks only changes relative to
  // before.
  platform_key_state_set_for_test(nullptr);
  const bool before = platform_key_state().scroll_lock_on;
  platform_scroll_lock_key(true);
  platform_scroll_lock_key(true);  // a repeat
  platform_scroll_lock_key(false);
  EXPECT_NE(platform_key_state().scroll_lock_on, before);
  platform_scroll_lock_key(true);
  platform_scroll_lock_key(false);
  EXPECT_EQ(platform_key_state().scroll_lock_on, before);
}

}  // namespace
