// Direct reads and writes of the emulated real-mode memory by segment and offset, with the
// regions other threads and the screen keep live.
#pragma once
#include <cstdint>

// The default segment: the string area's (linear 0x500).
constexpr uint16_t kDefaultSegment = 0x50;

// Selects the segment of later peeks and pokes; without given, the default. Segments from
// -32768 to 65535 are taken modulo 65536; others raise 6.
void mem_segment_set(int64_t segment, int32_t given);
// The segment selected now.
uint16_t mem_segment_get();

// The byte at segment * 16 + offset, wrapping at 1 MiB. Offsets from -32768 to 65535 (a
// negative one modulo 65536); others raise 6 and give 0.
int32_t mem_peek(int64_t offset);
// Writes a byte 0-255 there (other values raise 5; offsets as mem_peek).
void mem_poke(int64_t offset, int64_t value);

// The byte at a linear address (wrapped at 1 MiB) as the program sees it: the key ring's
// pointers, the keyboard flags and the tick count as their writers keep them, the BIOS video
// bytes from the screen's state. conv_write stores one and applies it the same way.
uint8_t conv_read(uint32_t linear);
void conv_write(uint32_t linear, uint8_t value);

// An argument of the 16-bit range -32768..65535 as 0..65535, or -1 for anything else.
inline int32_t word_argument(int64_t value) {
  if (value < -32768 || value > 65535) return -1;
  return int32_t(value & 0xFFFF);
}

// Start-up, after the screen: the default segment, the palette ports' state, no memory block.
void memory_init();
