// The checks every block operation makes before a byte moves (shared by the block files).
#pragma once
#include <cstdint>

#include "memory/mem_blocks.h"

// Not initialised, freed, or live.
enum class MemState { uninitialised, freed, live };
MemState mem_state(const MemBlock& block);

// Whether bytes from offset lie inside a block of size bytes (no overflow at any extreme).
inline bool mem_range_inside(int64_t size, int64_t offset, int64_t bytes) {
  return offset >= 0 && bytes >= 0 && offset <= size && bytes <= size - offset;
}

// The first of bytes bytes at offset of a live block, or null with 309, 308 or 300 raised (and
// null while an error is pending).
uint8_t* mem_span(const MemBlock& block, int64_t offset, int64_t bytes);

constexpr int32_t kMemOutOfRange = 300;
constexpr int32_t kMemInvalidSize = 301;
constexpr int32_t kMemSourceOutOfRange = 302;
constexpr int32_t kMemDestinationOutOfRange = 303;
constexpr int32_t kMemBothOutOfRange = 304;
constexpr int32_t kMemSourceFreed = 305;
constexpr int32_t kMemDestinationFreed = 306;
constexpr int32_t kMemAlreadyFreed = 307;
constexpr int32_t kMemFreed = 308;
constexpr int32_t kMemNotInitialised = 309;
constexpr int32_t kMemSourceNotInitialised = 310;
constexpr int32_t kMemDestinationNotInitialised = 311;
constexpr int32_t kMemBothNotInitialised = 312;
constexpr int32_t kMemBothFreed = 313;
