// Frames of palette and 32-bit pages, and the frame ring: slots, recycling, a full ring.
#include <cstdlib>

#include "frame_fixture.h"
#include "platform/clock.h"
#include "screen/image_handles.h"
#include "screen/palettes.h"

namespace {

using PaletteFrameTest = FrameTest;

TEST_F(PaletteFrameTest, Mode12PixelsAreTheirPaletteColours) {
  set_mode(12);
  // Mode 12 pages hold one palette index per byte, 640 × 480. The second index is the last pixel.
  // Each frame pixel is the opaque 32-bit colour of its entry, and entry 0 is black.
  page()->pixels[0] = 14;
  page()->pixels[640 * 479 + 639] = 9;
  ASSERT_TRUE(build());
  EXPECT_EQ(newest().width.load(), 640);
  EXPECT_EQ(newest().height.load(), 480);
  EXPECT_EQ(pixel(0, 0), 0xFFFFFF55u);
  EXPECT_EQ(pixel(639, 479), 0xFF5555FFu);
  EXPECT_EQ(pixel(1, 0), 0xFF000000u);
}

TEST_F(PaletteFrameTest, FramesOnlyWhenPixelsOrPaletteChange) {
  set_mode(12);
  ASSERT_TRUE(build());
  present_all();
  // After `present_all`, an unchanged page builds no frame.
  EXPECT_FALSE(build());
  page()->palette->entry[0] = 0xFF203040;
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(320, 240), 0xFF203040u);
  present_all();
  EXPECT_FALSE(build());
  page()->pixels[640 * 240 + 320] = 4;
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(320, 240), 0xFFAA0000u);
  // Entries beyond the mode's 16 are not looked at.
  present_all();
  // Mode 12 uses entries 0–15, so a change to entry 200 builds nothing.
  page()->palette->entry[200] = 0xFF010203;
  EXPECT_FALSE(build());
}

TEST_F(PaletteFrameTest, Mode10ColoursAlternateEvery512Milliseconds) {
  set_mode(10);
  page()->pixels[0] = 2;  // attribute 2: display colour 6, white then black
  page()->pixels[1] = 1;  // attribute 1: display colour 4, grey in both phases
  // Advancing by 1024 - (ms & 1023) reaches the next multiple of 1024, and the extra 600 puts the
  // clock 600 ms in, which is phase 1 since 600 ≥ 512. For example, ms 300 advances by 1324 to
  // 1624, and 1624 & 1023 is 600.
  platform_clock_advance(1024 - (platform_clock_ms() & 1023) + 600);  // well into phase 1
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(0, 0), PseudoColourTable[1][6]);
  EXPECT_EQ(pixel(1, 0), PseudoColourTable[1][4]);
  present_all();
  EXPECT_FALSE(build()) << "same phase, nothing changed";
  // 512 more milliseconds gives 1112, which is 88 past a multiple of 1024, so the page is in phase
  // 0 and its colours change.
  platform_clock_advance(512);
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(0, 0), PseudoColourTable[0][6]);
  EXPECT_NE(PseudoColourTable[0][6], PseudoColourTable[1][6]);
  EXPECT_EQ(pixel(1, 0), PseudoColourTable[0][4]);
}

TEST_F(PaletteFrameTest, ThirtyTwoBitPagesAreCopiedOnEveryAttempt) {
  const int32_t handle = image_new(64, 32, 32, 1);
  // A new image gets a handle below -1, which `screen_set` accepts as a page.
  ASSERT_LT(handle, -1);
  screen_set(handle, 0, 0, 0, 0, kScreenModeGiven);
  auto* pixels = reinterpret_cast<uint32_t*>(page()->pixels);
  for (int32_t i = 0; i < 64 * 32; ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  ASSERT_TRUE(build());
  EXPECT_EQ(newest().width.load(), 64);
  EXPECT_EQ(std::memcmp(newest().pixels.load(), pixels, 64 * 32 * 4), 0);
  present_all();
  // A 32-bit page is copied on every attempt, so a frame is built even though nothing changed.
  EXPECT_TRUE(build());
}

TEST_F(PaletteFrameTest, RingHoldsSixtyFourUnpresentedFrames) {
  const int32_t handle = image_new(16, 16, 32, 1);
  screen_set(handle, 0, 0, 0, 0, kScreenModeGiven);
  // Slots are numbered 1..64. Sixty-four frames that have not been presented fill the ring, and
  // the next attempt is refused.
  for (int i = 1; i <= 64; ++i) ASSERT_TRUE(build()) << "frame " << i;
  EXPECT_FALSE(build()) << "ring full";
  EXPECT_EQ(newest_slot.load(), 64);
  EXPECT_EQ(oldest_slot.load(), 1);
  present_all();
  EXPECT_TRUE(build()) << "room again once the window let go";
  // After `present_all`, the ring wraps and the new frame takes slot 1.
  EXPECT_EQ(newest_slot.load(), 1);
}

TEST_F(PaletteFrameTest, SupersededBuffersAreFreedOrReused) {
  const int32_t handle = image_new(16, 16, 32, 1);
  screen_set(handle, 0, 0, 0, 0, kScreenModeGiven);
  // Six builds fill slots 1–6, and `present_all` then supersedes slots 1–5. The seventh build goes
  // into slot 7.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(build());
  uint32_t* third_buffer = FrameRing[3].pixels.load();
  present_all();  // slots 1-5 superseded
  ASSERT_TRUE(build());
  // Slots 1 and 2 are freed; the newest four are kept from freeing, but the oldest of them,
  // superseded and of the same size, hands its buffer on to the new slot.
  EXPECT_EQ(FrameRing[1].pixels.load(), nullptr);
  EXPECT_EQ(FrameRing[2].pixels.load(), nullptr);
  EXPECT_EQ(FrameRing[3].pixels.load(), nullptr);
  EXPECT_EQ(FrameRing[7].pixels.load(), third_buffer);
  EXPECT_EQ(oldest_slot.load(), 4);
  for (int32_t s = 4; s <= 7; ++s) EXPECT_NE(FrameRing[s].pixels.load(), nullptr) << s;
}

TEST_F(PaletteFrameTest, FramesOfAnotherSizeGetNewBuffers) {
  ASSERT_TRUE(build());
  set_mode(12);
  present_all();
  ASSERT_TRUE(build());
  present_all();
  // The mode 0 frame in slot 1 (640 × 400) keeps its own buffer, and the mode 12 frame in slot 2
  // (640 × 480) gets a new one.
  EXPECT_EQ(FrameRing[2].bytes.load(), 640 * 480 * 4);
  EXPECT_EQ(FrameRing[1].bytes.load(), 640 * 400 * 4);
  EXPECT_NE(FrameRing[1].pixels.load(), nullptr) << "among the newest four";
}

// The status is 9090; the system keeps its low eight bits.
TEST_F(PaletteFrameTest, BrokenRingBookkeepingEndsWithStatus9090) {
  // A buffer in slot 1 that the ring did not hand out breaks its bookkeeping. 9090 & 0xFF is the
  // exit code that the test expects.
  EXPECT_EXIT(
      {
        set_mode(12);
        FrameRing[1].pixels = static_cast<uint32_t*>(std::malloc(16));
        build_frame();
      },
      ::testing::ExitedWithCode(9090 & 0xFF), "");
}

TEST_F(PaletteFrameTest, HoldIsGrantedAndNothingBuiltWhileHeld) {
  // Setting `frame_hold` to 1 requests a hold. The builder grants it by setting 2 and builds
  // nothing while the value stays at 2.
  frame_hold = 1;
  EXPECT_FALSE(build());
  EXPECT_EQ(frame_hold.load(), 2);
  EXPECT_FALSE(build());
  frame_hold = 0;
  EXPECT_TRUE(build());
}

TEST_F(PaletteFrameTest, ManualDisplayBuildsOnlyWhenAsked) {
  // -1 requests manual display. The next `build_frame` completes the switch by setting 0, after
  // which frames come only from `display_now`.
  auto_display = -1;
  build_frame();
  EXPECT_EQ(auto_display.load(), 0) << "the builder completes the switch to manual";
  print("shown later");
  const int32_t before = newest_slot.load();
  display_now();
  EXPECT_NE(newest_slot.load(), before) << "built on the calling thread";
  auto_display_on();
  EXPECT_EQ(auto_display.load(), 1);
}

}  // namespace
