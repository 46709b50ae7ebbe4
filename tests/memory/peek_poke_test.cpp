// Peeks and pokes by segment and offset: addressing and wrapping, argument limits, the screen
// memory seen in frames, and the BIOS words kept live (keys, flags, ticks, video state).
#include "input/key_codes.h"
#include "input/key_events.h"
#include "input/key_ring.h"
#include "memory_fixture.h"
#include "process/threads.h"
#include "screen/cursor_colour.h"
#include "screen/fonts.h"
#include "screen/text_output.h"

namespace {

using PeekPokeTest = MemoryTest;

void def_seg(int64_t segment) {
  // The 1 marks the segment as given; with 0 it goes back to kDefaultSegment.
  mem_segment_set(segment, 1);
}
int32_t peek_word(int64_t offset) {
  // Words are little-endian; << binds tighter than |, so the high byte is shifted before the two
  // are joined.
  return mem_peek(offset) | mem_peek(offset + 1) << 8;
}

TEST_F(PeekPokeTest, SegmentAndOffsetAddressTheLinearByte) {
  ConvMemory[0x500] = 0x11;
  // Under the default segment, offset 0 is linear 0x500.
  EXPECT_EQ(mem_peek(0), 0x11) << "the default segment is the string area's";
  def_seg(0x40);
  EXPECT_EQ(peek_word(0x1A), 0x1E) << "key ring head at 0040:001A";
  ConvMemory[0xFFEF] = 0x22;
  def_seg(0xFFFF);
  // 0xFFFF*16 + 0xFFFF = 0x10FFEF, and masking to 20 bits gives 0x0FFEF.
  EXPECT_EQ(mem_peek(0xFFFF), 0x22) << "FFFF:FFFF wraps at 1 MiB to 0xFFEF";
  mem_poke(0x10, 0x33);
  // 0xFFFF0 + 0x10 = 0x100000, which masks to linear 0.
  EXPECT_EQ(ConvMemory[0], 0x33) << "FFFF:0010 is linear 0";
  def_seg(-1);
  // A segment of -1 is taken as its 16-bit value 0xFFFF.
  EXPECT_EQ(mem_segment_get(), 0xFFFF);
  def_seg(0x1000);
  mem_poke(-1, 0x44);
  EXPECT_EQ(ConvMemory[0x1FFFF], 0x44) << "offset -1 is 0xFFFF";
  mem_poke(-32768, 0x45);
  // Offset -32768 is 0x8000, and 0x10000 + 0x8000 = 0x18000.
  EXPECT_EQ(ConvMemory[0x18000], 0x45);
  mem_segment_set(0x1234, 0);
  EXPECT_EQ(mem_segment_get(), kDefaultSegment);
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(PeekPokeTest, EverySegmentAndOffsetStaysInsideTheFirstMebibyte) {
  const int64_t segments[] = {0, 1, 0x50, 0x7FFF, 0x8000, 0xA000, 0xB800, 0xF000, 0xFFFF, -1};
  const int64_t offsets[] = {0, 1, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF, -1, -32768};
  for (int64_t segment : segments) {
    for (int64_t offset : offsets) {
      const uint32_t linear =
          (uint32_t(segment & 0xFFFF) * 16 + uint32_t(offset & 0xFFFF)) & 0xFFFFF;
      if (linear >= 0x400 && linear < 0x500) continue;  // the BIOS area has its own tests
      def_seg(segment);
      // The value depends on the address, so a write that lands on the wrong byte shows up.
      const uint8_t value = uint8_t(linear * 7 + 1);
      mem_poke(offset, value);
      ASSERT_EQ(ConvMemory[linear], value) << segment << ":" << offset;
      ASSERT_EQ(mem_peek(offset), value) << segment << ":" << offset;
    }
  }
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(PeekPokeTest, ArgumentsOutsideTheirRangesRaiseTheirErrors) {
  struct Case {
    const char* what;
    void (*run)();
    uint32_t code;
  };
  const Case cases[] = {
      {"offset 65536", [] { mem_peek(65536); }, 6},
      {"offset -32769", [] { mem_peek(-32769); }, 6},
      {"offset 2^63 - 1", [] { mem_poke(INT64_MAX, 0); }, 6},
      {"offset -2^63", [] { mem_poke(INT64_MIN, 0); }, 6},
      {"segment 65536", [] { mem_segment_set(65536, 1); }, 6},
      {"value 256", [] { mem_poke(0, 256); }, 5},
      {"value -1", [] { mem_poke(0, -1); }, 5},
  };
  for (const Case& c : cases) {
    ConvMemory[0x500] = 0x5A;
    c.run();
    EXPECT_EQ(take_error(), c.code) << c.what;
    EXPECT_EQ(ConvMemory[0x500], 0x5A) << c.what;
    // A refused call leaves both the byte and the segment as they were.
    EXPECT_EQ(mem_segment_get(), kDefaultSegment) << c.what;
  }
  error_pending = 9;
  // peek gives 0 while an error is pending.
  EXPECT_EQ(mem_peek(0), 0) << "nothing while an error is pending";
  mem_poke(0, 1);
  EXPECT_EQ(ConvMemory[0x500], 0x5A);
}

TEST_F(PeekPokeTest, APokeIntoTextMemoryShowsInTheNextFrame) {
  ASSERT_TRUE(build());
  frame_ring_supersede_older();
  // A build with nothing changed makes no frame, so the build after the pokes proves that a poke
  // marks the page changed.
  EXPECT_FALSE(build());
  def_seg(0xB800);
  mem_poke(0, 'A');
  // Attribute 0x1E is background 1 and foreground 14, shown as 0xFF0000AA and 0xFFFFFF55.
  mem_poke(1, 0x1E);  // yellow on blue
  ASSERT_TRUE(build());
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      const bool set = font_glyph_rows(16, 'A')[y * 8 + x] != 0;
      ASSERT_EQ(pixel(x, y), set ? 0xFFFFFF55u : 0xFF0000AAu) << x << "," << y;
    }
  }
  // Printing reads back the other way.
  cursor_place(2, 1, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  print_string(string_literal_z("Hi"), 0);
  // Row 2, column 1 is cell 80, byte 160; 'i' is at 162 and its attribute 7 at 163.
  EXPECT_EQ(mem_peek(160), 'H');
  EXPECT_EQ(mem_peek(162), 'i');
  EXPECT_EQ(mem_peek(163), 7);
  // Page 1 lies 4096 bytes on.
  screen_set(0, 0, 1, 1, 0, kScreenActiveGiven | kScreenVisibleGiven);
  // The page-1 image starts 4096 bytes into the B800 segment, so offset 4096 is its first byte.
  mem_poke(4096, 'Z');
  EXPECT_EQ(page()->pixels[0], 'Z');
}

TEST_F(PeekPokeTest, APokeIntoModeThirteenShowsInTheNextFrame) {
  set_mode(13);
  ASSERT_TRUE(build());
  frame_ring_supersede_older();
  def_seg(0xA000);
  mem_poke(10 * 320 + 5, 4);
  mem_poke(199 * 320 + 319, 14);
  ASSERT_TRUE(build());
  // The frame may enlarge the 320-pixel page, so positions are multiplied by the width ratio.
  const int32_t scale = newest().width.load() / 320;
  ASSERT_GE(scale, 1);
  EXPECT_EQ(pixel(5 * scale, 10 * scale), 0xFFAA0000u);
  EXPECT_EQ(pixel(319 * scale, 199 * scale), 0xFFFFFF55u);
  EXPECT_EQ(pixel(6 * scale, 10 * scale), 0xFF000000u);
  // The page image is the memory peek reads, so a write to its pixels shows up in peek.
  page()->pixels[7] = 9;
  EXPECT_EQ(mem_peek(7), 9);
}

TEST_F(PeekPokeTest, KeyRingAndKeyboardFlagsReadWhatTheKeysDid) {
  def_seg(0);
  EXPECT_EQ(mem_peek(0x417), 0);
  key_down(kKeyLeftShift);
  EXPECT_EQ(mem_peek(0x417) & 0x02, 0x02) << "left shift held";
  key_up(kKeyLeftShift);
  EXPECT_EQ(mem_peek(0x417) & 0x02, 0);
  key_down('a');
  key_up('a');
  key_down(kKeyF1);
  key_up(kKeyF1);
  const int32_t head = peek_word(0x41A);
  // The head word at 0x41A and the tail word at 0x41C are offsets from 0x400; each entry is 2
  // bytes, so two keys give a tail of 0x1E + 4 = 0x22.
  EXPECT_EQ(head, 0x1E);
  EXPECT_EQ(peek_word(0x41C), 0x22) << "two keys waiting";
  EXPECT_EQ(mem_peek(0x400 + head), 'a');
  // F1 has no character, so its entry holds 0 and then scan code 0x3B.
  EXPECT_EQ(mem_peek(0x400 + head + 2), 0);
  EXPECT_EQ(mem_peek(0x400 + head + 3), 0x3B) << "F1's scan code";
  // The old way to empty the keyboard buffer: head = tail.
  mem_poke(0x41A, mem_peek(0x41C));
  EXPECT_EQ(key_ring_head(), key_ring_tail());
  // Port 0x60 still gives the last scan code, F1's release: 0x3B + 0x80.
  EXPECT_EQ(port_in(0x60), 0x3B + 0x80) << "F1's break code on the data port";
}

TEST_F(PeekPokeTest, TickCountReadsTheFrameThreadsCount) {
  start_clock_ms = 1000;
  start_ms_of_day = 0;
  def_seg(0);
  // At 0.0182 ticks per ms, 3,600,000 ms give 65,520 ticks, which fit in the low word at 0x46C.
  bios_ticks_update(1000 + 3'600'000);  // one hour: 65,520 ticks
  EXPECT_EQ(peek_word(0x46C), 65'520);
  EXPECT_EQ(mem_peek(0x46E), 0);
  bios_ticks_update(1000 + 86'399'999);
  // 86,399,999 * 0.0182 = 1,572,479.98, cut to 1,572,479 = 23 * 65,536 + 65,151, so the high word
  // at 0x46E is used.
  const uint32_t ticks = uint32_t(86'399'999 * 0.0182);
  EXPECT_EQ(uint32_t(peek_word(0x46C)) | uint32_t(mem_peek(0x46E)) << 16, ticks);
}

TEST_F(PeekPokeTest, VideoWordsFollowTheScreen) {
  def_seg(0x40);
  // Start-up text mode: mode byte 3, 80 columns, 4096 bytes per page, the last row number (24) at
  // 0x84 and character height 16 at 0x85.
  EXPECT_EQ(mem_peek(0x49), 3);
  EXPECT_EQ(peek_word(0x4A), 80);
  EXPECT_EQ(peek_word(0x4C), 4096);
  EXPECT_EQ(mem_peek(0x84), 24);
  EXPECT_EQ(mem_peek(0x85), 16);
  cursor_place(5, 10, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  // The stored cursor counts from 0, column then row, so row 5, column 10 is kept as 9 and 4.
  EXPECT_EQ(mem_peek(0x50), 9);
  EXPECT_EQ(mem_peek(0x51), 4);
  // A poke moves the cursor; one off the screen is ignored.
  mem_poke(0x50, 39);
  mem_poke(0x51, 11);
  // The poked 11 and 39 come back 1-based as row 12 and column 40.
  EXPECT_EQ(cursor_row_get(), 12);
  EXPECT_EQ(cursor_col_get(), 40);
  // Column 80 is off the 80-column screen, so the poke is ignored and 39 stays.
  mem_poke(0x50, 80);
  EXPECT_EQ(cursor_col_get(), 40);
  EXPECT_EQ(mem_peek(0x50), 39);
  // Showing page 2 moves the start.
  screen_set(0, 0, 2, 2, 0, kScreenActiveGiven | kScreenVisibleGiven);
  EXPECT_EQ(mem_peek(0x62), 2);
  // Page 2's start is 2 * 4096 bytes in.
  EXPECT_EQ(peek_word(0x4E), 2 * 4096);

  set_mode(12);
  EXPECT_EQ(mem_peek(0x49), 0x12);
  EXPECT_EQ(peek_word(0x4A), 80);
  // Mode 12 has 30 rows of text, so the last row number is 29; mode 13 has 40 columns and 8-pixel
  // characters.
  EXPECT_EQ(mem_peek(0x84), 29);
  set_mode(13);
  EXPECT_EQ(mem_peek(0x49), 0x13);
  EXPECT_EQ(peek_word(0x4A), 40);
  EXPECT_EQ(mem_peek(0x85), 8);
  EXPECT_EQ(take_error(), 0u);
}

}  // namespace
