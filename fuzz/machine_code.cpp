// Random code bytes and register blocks run as machine code under a small instruction bound:
// each run ends in a return, an ordinary runtime error or the bound; memory above the first
// mebibyte never changes, and the screen is usable afterwards.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/conv_memory.h"
#include "fuzz_support.h"
#include "input/key_ring.h"
#include "machine/machine.h"
#include "screen_fixture.h"

namespace {

constexpr uint32_t kCode = 0x20000;
constexpr uint32_t kAboveMebibyte = 0x100000;

// Keys for routines that wait for one: a fresh ring with one key in it.
void key_arrives() {
  key_ring_reset();
  ring_put('k', 0x25);
}

uint8_t guard_byte(uint32_t i) {
  return uint8_t(i * 7 + 3);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_runtime_start();
  machine_instruction_bound_set(20'000);
  machine_idle_sleep_set(0);
  machine_key_wait_set(key_arrives);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  screen_fresh();
  FuzzInput in(data, size);
  // The interrupt table and the key ring start clean, so each input runs alone.
  std::memset(ConvMemory, 0, 0x400);
  key_ring_reset();
  for (uint32_t i = kAboveMebibyte; i < kConvMemorySize; ++i) ConvMemory[i] = guard_byte(i);
  const uint8_t kind = in.byte();
  const uint8_t number = in.byte();
  RegisterBlock regs{};
  for (int16_t* r : {&regs.ax, &regs.bx, &regs.cx, &regs.dx, &regs.bp, &regs.si, &regs.di,
                     &regs.flags, &regs.ds, &regs.es})
    *r = int16_t(in.byte() | in.byte() << 8);
  const std::string code = in.rest();
  std::memcpy(ConvMemory + kCode, code.data(), std::min<size_t>(code.size(), 0x10000));
  if (kind & 1) {
    RegisterBlock out{};
    call_interrupt(number, &regs, &out);
  } else {
    int16_t a = regs.ax, b = regs.bx;
    const CallArgument args[] = {{&a, 2, 0}, {&b, 2, 0}, {nullptr, 0, uint16_t(regs.cx)}};
    call_absolute(kCode >> 4, 0, args, std::min(kind >> 1, 3));
  }
  const uint32_t error = fuzz_statement_end();
  fuzz_check(error == 0 || error == 5 || error == 6 || error == 7 || error == 24,
             "machine code raised " + std::to_string(error));
  for (uint32_t i = kAboveMebibyte; i < kConvMemorySize; ++i)
    fuzz_check(ConvMemory[i] == guard_byte(i), "a write above the first mebibyte");
  screen_check_usable();
  return 0;
}
