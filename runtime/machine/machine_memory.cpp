// The emulated processor's view of ConvMemory and of the ports.
#include <atomic>

#include "core/conv_memory.h"
#include "core/run_state.h"
#include "input/scan_port.h"
#include "machine/machine.h"
#include "machine/machine_internal.h"

namespace {

constexpr uint32_t kBiosAreaStart = 0x400;
constexpr uint32_t kBiosAreaEnd = 0x500;

PortIn port_in_hook = nullptr;
PortOut port_out_hook = nullptr;

bool in_bios_area(uint32_t linear) {
  return linear >= kBiosAreaStart && linear < kBiosAreaEnd;
}

}  // namespace

uint8_t machine_read(uint32_t linear) {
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

void machine_ports_set(PortIn in, PortOut out) {
  port_in_hook = in;
  port_out_hook = out;
}

uint8_t machine_port_in(uint16_t port) {
  if (port_in_hook) return uint8_t(port_in_hook(port));
  if (port == 0x60) return scan_code_port_read();
  if (port == 0x3DA) {
    // Bit 3: vertical retrace, as the frame thread marks it; reading clears the latch.
    const bool retrace = retrace_live.load(kRelaxed) || retrace_latch.exchange(0, kRelaxed);
    return retrace ? 0x09 : 0x00;
  }
  return 0xFF;
}

void machine_port_out(uint16_t port, uint8_t value) {
  if (port_out_hook) port_out_hook(port, value);
}
