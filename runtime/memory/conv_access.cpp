// Peeks and pokes of ConvMemory through the current segment.
#include "memory/conv_access.h"

#include <atomic>

#include "core/conv_memory.h"
#include "errors/errors.h"
#include "memory/bios_video.h"
#include "memory/mem_blocks.h"
#include "memory/ports.h"

namespace {

constexpr int32_t kIllegal = 5;
constexpr int32_t kOverflow = 6;
constexpr uint32_t kWrap = 0xFFFFF;

// This segment persists across peeks and pokes until mem_segment_set or memory_init changes it.
uint16_t segment = kDefaultSegment;

// Words another thread writes whole: the key ring's head and tail, the tick count's low word.
bool in_shared_word(uint32_t linear) {
  return (linear >= kBiosKeyRingHead && linear < kBiosKeyRingSlots) || linear == kBiosTickCount ||
         linear == kBiosTickCount + 1;
}
// Bytes another thread writes: the keyboard flags and the tick count's top byte.
bool in_shared_byte(uint32_t linear) {
  return linear == kBiosKeyboardFlags1 || linear == kBiosKeyboardFlags2 ||
         linear == kBiosKeyboardFlags3 || linear == kBiosTickCount + 2;
}

uint32_t linear_of(int32_t offset) {
  // Example: segment 0xFFFF with offset 0x20 gives 0xFFFF0 + 0x20 = 0x100010, which wraps to 0x10.
  return (uint32_t(segment) * 16 + uint32_t(offset)) & kWrap;
}

}  // namespace

uint8_t conv_read(uint32_t linear) {
  linear &= kWrap;
  if (in_shared_word(linear)) {
    // Loads the aligned pair (linear & ~1) in one access and takes the high byte for an odd
    // address, so a word stored by another thread is seen whole.
    const uint16_t word = conv_word(linear & ~1u).load(std::memory_order_acquire);
    return uint8_t(linear & 1 ? word >> 8 : word);
  }
  if (in_shared_byte(linear)) {
    return std::atomic_ref<uint8_t>(ConvMemory[linear]).load(std::memory_order_relaxed);
  }
  // The video bytes are refreshed from the screen state first, so the read returns current values.
  if (bios_video_address(linear)) bios_video_sync();
  return ConvMemory[linear];
}

void conv_write(uint32_t linear, uint8_t value) {
  linear &= kWrap;
  if (in_shared_word(linear)) {
    std::atomic_ref<uint16_t> word = conv_word(linear & ~1u);
    // A byte written into a shared word is merged into the whole word. Example: old 0x1234 and
    // value 0xAB at the odd address give 0xAB34.
    const uint16_t old = word.load(std::memory_order_acquire);
    const uint16_t next =
        linear & 1 ? uint16_t((old & 0x00FF) | (value << 8)) : uint16_t((old & 0xFF00) | value);
    word.store(next, std::memory_order_release);
    return;
  }
  if (in_shared_byte(linear)) {
    std::atomic_ref<uint8_t>(ConvMemory[linear]).store(value, std::memory_order_relaxed);
    return;
  }
  if (bios_video_address(linear)) {
    // The neighbour byte of a word must be current before this one changes.
    bios_video_sync();
    ConvMemory[linear] = value;
    // Cursor bytes then take effect on their page; the other video bytes are overwritten at the
    // next sync.
    bios_video_written(linear);
    return;
  }
  ConvMemory[linear] = value;
}

void mem_segment_set(int64_t new_segment, int32_t given) {
  // While an error is pending, the segment is left unchanged.
  if (error_is_pending()) return;
  if (!given) {
    segment = kDefaultSegment;
    return;
  }
  const int32_t s = word_argument(new_segment);
  if (s < 0) {
    raise_error(kOverflow);
    return;
  }
  // word_argument has already folded negatives, so -1 selects 0xFFFF.
  segment = uint16_t(s);
}

uint16_t mem_segment_get() {
  return segment;
}

int32_t mem_peek(int64_t offset) {
  if (error_is_pending()) return 0;
  const int32_t o = word_argument(offset);
  if (o < 0) {
    raise_error(kOverflow);
    return 0;
  }
  return conv_read(linear_of(o));
}

void mem_poke(int64_t offset, int64_t value) {
  if (error_is_pending()) return;
  const int32_t o = word_argument(offset);
  if (o < 0) {
    raise_error(kOverflow);
    return;
  }
  // The offset is checked before the value, so a bad offset raises 6 even when the value is also
  // out of range.
  if (value < 0 || value > 255) {
    raise_error(kIllegal);
    return;
  }
  conv_write(linear_of(o), uint8_t(value));
}

void memory_init() {
  segment = kDefaultSegment;
  ports_reset();
  mem_blocks_reset();
}
