// The emulated ports: the palette DAC both ways and in frames, display status, keyboard data,
// and the ports nobody answers.
#include "input/scan_port.h"
#include "memory_fixture.h"

namespace {

using PortsTest = MemoryTest;

TEST_F(PortsTest, DacWritesAnEntryAfterItsThirdValueAndReadsItBack) {
  set_mode(12);
  ASSERT_TRUE(build());
  frame_ring_supersede_older();
  // Pixel (50,100) on the 640-wide page uses palette entry 5, so the frame shows that entry's
  // colour.
  page()->pixels[640 * 100 + 50] = 5;
  port_out(0x3C8, 5);
  port_out(0x3C9, 63);
  port_out(0x3C9, 32);
  EXPECT_EQ(page()->palette->entry[5], 0xFFAA00AAu) << "unchanged until the third value";
  port_out(0x3C9, 0);
  // After the third value the entry takes all three levels at once: 63 becomes FF, 32 becomes 82
  // and 0 stays 00.
  EXPECT_EQ(page()->palette->entry[5], 0xFFFF8200u);
  // The index moved on: three more values set entry 6; the top two bits of a value are dropped.
  port_out(0x3C9, 0x40 | 1);
  port_out(0x3C9, 2);
  port_out(0x3C9, 3);
  EXPECT_EQ(page()->palette->entry[6], 0xFF04080Cu);
  // Port 0x3C8 reads back the write index, now 7 after two entries.
  EXPECT_EQ(port_in(0x3C8), 7);
  ASSERT_TRUE(build());
  EXPECT_EQ(pixel(50, 100), 0xFFFF8200u);

  port_out(0x3C7, 5);
  EXPECT_EQ(port_in(0x3C7), 3);
  const int32_t expected[] = {63, 32, 0, 1, 2, 3};
  // Reads start at entry 5 and go on into entry 6, three levels per entry, giving back the values
  // written.
  for (int32_t level : expected) EXPECT_EQ(port_in(0x3C9), level);
}

TEST_F(PortsTest, EveryDacLevelSurvivesTheRoundTrip) {
  set_mode(13);
  port_out(0x3C8, 0);
  // 64 entries with three levels each, so every level from 0 to 63 goes through each colour.
  for (int32_t v = 0; v < 64; ++v) {
    port_out(0x3C9, v);
    port_out(0x3C9, 63 - v);
    port_out(0x3C9, v);
  }
  port_out(0x3C7, 0);
  for (int32_t v = 0; v < 64; ++v) {
    EXPECT_EQ(port_in(0x3C9), v);
    EXPECT_EQ(port_in(0x3C9), 63 - v);
    EXPECT_EQ(port_in(0x3C9), v);
  }
  // The default palette reads as its DAC levels: entry 14 is (63, 63, 21); entry 255 wraps to 0.
  set_mode(12);
  port_out(0x3C7, 14);
  EXPECT_EQ(port_in(0x3C9), 63);
  EXPECT_EQ(port_in(0x3C9), 63);
  EXPECT_EQ(port_in(0x3C9), 21);
  port_out(0x3C7, 255);
  // Reading the three levels of entry 255 moves the index on, and it wraps to 0.
  for (int i = 0; i < 3; ++i) port_in(0x3C9);
  EXPECT_EQ(port_in(0x3C8), 0);
}

TEST_F(PortsTest, DisplayStatusLatchesTheRetrace) {
  EXPECT_EQ(port_in(0x3DA), 0);
  retrace_latch = 1;
  // A set latch reads as 0x09 once; retrace_live keeps giving 0x09 on every read.
  EXPECT_EQ(port_in(0x3DA), 0x09) << "a retrace began since the last read";
  EXPECT_EQ(port_in(0x3DA), 0) << "the read cleared the latch";
  retrace_live = 1;
  EXPECT_EQ(port_in(0x3DA), 0x09);
  EXPECT_EQ(port_in(0x3DA), 0x09) << "still in the retrace";
}

TEST_F(PortsTest, KeyboardDataOtherPortsAndLimits) {
  // Port 0x60 gives 0x81 when no key has been pressed yet.
  EXPECT_EQ(port_in(0x60), 0x81) << "before any key";
  scan_make(0x1C);
  EXPECT_EQ(port_in(0x60), 0x1C);
  EXPECT_EQ(port_in(0x61), 0xFF);
  EXPECT_EQ(port_in(0), 0xFF);
  EXPECT_EQ(port_in(65535), 0xFF);
  EXPECT_EQ(port_in(-32768), 0xFF);
  // Ports that nothing answers read 0xFF; -32768 and -1 are taken as 0x8000 and 0xFFFF.
  EXPECT_EQ(port_in(-1), 0xFF) << "port 0xFFFF";
  port_out(0x80, 255);
  EXPECT_EQ(take_error(), 0u);
  port_in(65536);
  // Ports outside -32768 to 65535 give 6, and values outside 0 to 255 give 5.
  EXPECT_EQ(take_error(), 6u);
  port_out(INT64_MIN, 0);
  EXPECT_EQ(take_error(), 6u);
  port_out(0x3C8, 256);
  EXPECT_EQ(take_error(), 5u);
  port_out(0x3C8, -1);
  EXPECT_EQ(take_error(), 5u);
  // The refused writes left the index at 0.
  EXPECT_EQ(port_in(0x3C8), 0) << "refused values changed nothing";
}

TEST_F(PortsTest, ThirtyTwoBitScreenHasNoDac) {
  Image* before = page();
  const int32_t slot = image_create(8, 8, 32);
  ASSERT_NE(slot, 0);
  // A negative mode sets a 32-bit image as the screen; that page has no palette, so DAC writes do
  // nothing and reads give 0, with no error.
  screen_set(-slot, 0, 0, 0, 0, kScreenModeGiven);
  ASSERT_NE(page(), before);
  port_out(0x3C8, 1);
  for (int i = 0; i < 3; ++i) port_out(0x3C9, 63);
  port_out(0x3C7, 1);
  EXPECT_EQ(port_in(0x3C9), 0);
  EXPECT_EQ(take_error(), 0u);
}

}  // namespace
