// The emulated first mebibyte of real-mode memory and its map.
#pragma once
#include <atomic>
#include <cstdint>

// One mebibyte plus room for a 4-byte access at FFFF:FFFF.
constexpr uint32_t kConvMemorySize = 1'114'099;

// Zero-filled at load and again by conv_memory_reset at start-up; never moves.
extern uint8_t ConvMemory[kConvMemorySize];

// Linear address of segment:offset.
constexpr uint32_t conv_linear(uint16_t segment, uint16_t offset) {
  return uint32_t(segment) * 16 + offset;
}

// The regions kept at fixed places.
constexpr uint32_t kBiosKeyboardFlags1 = 0x417;
constexpr uint32_t kBiosKeyboardFlags2 = 0x418;
constexpr uint32_t kBiosKeyboardFlags3 = 0x496;
constexpr uint32_t kBiosKeyRingHead = 0x41A;
constexpr uint32_t kBiosKeyRingTail = 0x41C;
constexpr uint32_t kBiosKeyRingSlots = 0x41E;
constexpr uint32_t kBiosTickCount = 0x46C;
constexpr uint32_t kConvStringSegmentBase = 0x500;
constexpr uint32_t kMode13Pixels = 0xA0000;
constexpr uint32_t kTextPages = 0xB8000;

// Zero-fills the whole block (start-up).
void conv_memory_reset();

// Little-endian 16-bit word of the block at a linear address, for words shared between threads.
inline std::atomic_ref<uint16_t> conv_word(uint32_t linear) {
  return std::atomic_ref<uint16_t>(*reinterpret_cast<uint16_t*>(ConvMemory + linear));
}
