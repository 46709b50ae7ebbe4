// The emulated processor's view of ConvMemory and of the ports.
#include <atomic>

#include "core/conv_memory.h"
#include "core/run_state.h"
#include "machine/machine.h"
#include "machine/machine_internal.h"
#include "memory/ports.h"

namespace {

constexpr uint32_t kBiosAreaStart = 0x400;
constexpr uint32_t kBiosAreaEnd = 0x500;

// The range is half-open, so 0x4FF is inside it and 0x500, the start of the default segment's
// string area, is not.
bool in_bios_area(uint32_t linear) {
  return linear >= kBiosAreaStart && linear < kBiosAreaEnd;
}

}  // namespace

uint8_t machine_read(uint32_t linear) {
  // Masking to 20 bits wraps addresses past 1 MiB, so 0x100400 reads byte 0x400.
  linear &= 0xFFFFF;
  if (in_bios_area(linear))
    return std::atomic_ref<uint8_t>(ConvMemory[linear]).load(std::memory_order_acquire);
  return ConvMemory[linear];
}

void machine_write(uint32_t linear, uint8_t value) {
  linear &= 0xFFFFF;
  if (in_bios_area(linear)) {
    std::atomic_ref<uint8_t>(ConvMemory[linear]).store(value, std::memory_order_release);
    return;
  }
  ConvMemory[linear] = value;
}

uint8_t machine_port_in(uint16_t port) {
  // Only the low byte of what port_in returns reaches the processor.
  return uint8_t(port_in(port));
}

void machine_port_out(uint16_t port, uint8_t value) {
  port_out(port, value);
}
