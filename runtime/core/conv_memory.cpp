// The emulated real-mode memory block.
#include "core/conv_memory.h"

#include <cstring>

alignas(16) uint8_t ConvMemory[kConvMemorySize];

void conv_memory_reset() {
  std::memset(ConvMemory, 0, sizeof ConvMemory);
}
