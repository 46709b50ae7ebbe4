// What the emulator and the interrupt services share inside the machine folder.
#pragma once
#include <cstdint>

// The registers an interrupt service reads and changes.
struct Regs {
  uint16_t ax, bx, cx, dx, bp, si, di, flags, ds, es;
};
inline uint8_t high(uint16_t r) {
  return uint8_t(r >> 8);
}
inline uint8_t low(uint16_t r) {
  return uint8_t(r);
}
inline void set_high(uint16_t& r, uint8_t v) {
  r = uint16_t((r & 0x00FF) | (v << 8));
}
inline void set_low(uint16_t& r, uint8_t v) {
  r = uint16_t((r & 0xFF00) | v);
}

constexpr uint16_t kFlagCarry = 0x0001;
constexpr uint16_t kFlagZero = 0x0040;

// The default data segment: the string segment's.
constexpr uint16_t kDefaultDataSegment = 0x50;

// The emulated memory as a real-mode processor with the A20 line off sees it: addresses wrap at
// 1 MiB, so nothing outside ConvMemory is ever touched. The BIOS data area, which other threads
// write, is accessed as single atomic bytes.
uint8_t machine_read(uint32_t linear);
void machine_write(uint32_t linear, uint8_t value);
// True when bytes from linear on need no wrap and lie outside the BIOS data area.
inline bool machine_plain_range(uint32_t linear, uint32_t bytes) {
  return linear + bytes <= 0x100000 && (linear >= 0x500 || linear + bytes <= 0x400);
}
inline uint32_t seg_linear(uint16_t segment, uint16_t offset) {
  return (uint32_t(segment) * 16 + offset) & 0xFFFFF;
}

// The ports IN and OUT reach.
uint8_t machine_port_in(uint16_t port);
void machine_port_out(uint16_t port, uint8_t value);

// The services of the runtime, by interrupt number: true when served (the block then holds the
// registers the service returns), false when the number or function is not one of them.
bool machine_serve(uint8_t number, Regs& r);
bool bios_video(Regs& r);
bool bios_keyboard(Regs& r);
bool bios_clock(Regs& r);
bool dos_services(Regs& r);
bool mouse_driver(Regs& r);

// Counts a service's work against the instruction bound, as the instructions a BIOS would
// have spent on it.
void machine_charge(uint64_t instructions);
constexpr uint64_t kChargePerCharacter = 16;
constexpr uint64_t kChargePerModeSet = 100'000;

// A status poll found nothing new: gives up the processor for the idle time.
void machine_idle();
// INT 16h's wait for a key.
void machine_key_wait();

// Window pixel to frame pixel, through the registered mapping.
void machine_window_to_frame(int32_t* x, int32_t* y);

// The mouse driver back to its start-up state.
void mouse_driver_reset();
