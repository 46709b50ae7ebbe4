// call_absolute and call_interrupt: the emulated processor over ConvMemory, run in slices with a
// checkpoint between them and a bound on instructions.
#include <x86emu.h>

#include <cstring>

#include "core/conv_memory.h"
#include "core/events.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "machine/machine.h"
#include "machine/machine_internal.h"
#include "platform/sleep.h"
#include "strings/string_store.h"

RegisterBlock machine_registers{};

namespace {

constexpr int32_t kIllegalCall = 5;
constexpr int32_t kOverflow = 6;
constexpr int32_t kDeviceTimeout = 24;

// Each nesting level (an event handler that the checkpoint runs may call again) has its own
// processor and an 8 KiB work area below the video memory: the stub and return point, the
// argument copies, then the stack.
constexpr int kLevels = 7;
constexpr uint32_t kAreaTop = 0x9E000;
constexpr uint32_t kAreaSize = 0x2000;
constexpr uint32_t kStubOffset = 0;        // INT n of call_interrupt
constexpr uint32_t kReturnOffset = 2;      // where the routine's far return lands
constexpr uint32_t kCopiesOffset = 0x10;   // argument copies, up to the stack
constexpr uint32_t kStackOffset = 0x1000;  // the stack segment starts here, 4 KiB
constexpr uint32_t kCopiesMax = kStackOffset - kCopiesOffset;
constexpr int32_t kArgumentsMax = 256;

// Instructions between checkpoints, and what a HLT costs against the bound.
constexpr uint64_t kSlice = 1 << 16;
constexpr uint64_t kHaltCharge = 1000;

uint64_t instruction_bound = kMachineInstructionBound;
int32_t idle_sleep_ms = 1;

struct Level {
  x86emu_t* emu = nullptr;
  uint32_t return_linear = 0;
  bool returned = false;
  int fault = -1;
  uint64_t start = 0;    // the instruction counter when the call began
  uint64_t charged = 0;  // instructions counted for halts and the services' work
};

// What the services count against the bound, taken after each interrupt.
uint64_t service_charge = 0;
// Every served interrupt counts this much, whatever it does.
constexpr uint64_t kServiceCharge = 100;

bool past_bound(const x86emu_t* emu, const Level& level) {
  return emu->x86.R_TSC - level.start + level.charged >= instruction_bound;
}
Level levels[kLevels];
int depth = 0;

uint32_t area_of(int level) {
  return kAreaTop - uint32_t(level) * kAreaSize;
}

Level& level_of(x86emu_t* emu) {
  return *static_cast<Level*>(emu->_private);
}

unsigned on_memory(x86emu_t*, u32 addr, u32* val, unsigned type) {
  const unsigned width = type & 0xFF;
  const unsigned bytes = width == X86EMU_MEMIO_16 ? 2 : width == X86EMU_MEMIO_32 ? 4 : 1;
  const unsigned kind = type & ~0xFFu;
  if (kind == X86EMU_MEMIO_I) {
    u32 v = 0;
    for (unsigned i = 0; i < bytes; ++i) v |= u32(machine_port_in(uint16_t(addr + i))) << (8 * i);
    *val = v;
    return 0;
  }
  if (kind == X86EMU_MEMIO_O) {
    for (unsigned i = 0; i < bytes; ++i)
      machine_port_out(uint16_t(addr + i), uint8_t(*val >> (8 * i)));
    return 0;
  }
  const uint32_t linear = addr & 0xFFFFF;
  if (machine_plain_range(linear, bytes)) {
    if (kind == X86EMU_MEMIO_W) {
      std::memcpy(ConvMemory + linear, val, bytes);
    } else {
      *val = 0;
      std::memcpy(val, ConvMemory + linear, bytes);
    }
    return 0;
  }
  if (kind == X86EMU_MEMIO_W) {
    for (unsigned i = 0; i < bytes; ++i) machine_write(addr + i, uint8_t(*val >> (8 * i)));
    return 0;
  }
  u32 v = 0;
  for (unsigned i = 0; i < bytes; ++i) v |= u32(machine_read(addr + i)) << (8 * i);
  *val = v;
  return 0;
}

// AAM with a base of 0 is a divide fault on the processor; the emulator library divides by it
// on the host instead, which would kill the process. Prefixes before it change nothing.
bool divides_by_zero_base(uint32_t linear) {
  for (int skipped = 0; skipped < 15; ++skipped, ++linear) {
    const uint8_t b = machine_read(linear);
    switch (b) {
      case 0x26:
      case 0x2E:
      case 0x36:
      case 0x3E:
      case 0x64:
      case 0x65:
      case 0x66:
      case 0x67:
      case 0xF0:
      case 0xF2:
      case 0xF3:
        continue;
      default:
        return b == 0xD4 && machine_read(linear + 1) == 0;
    }
  }
  return false;
}

int on_code(x86emu_t* emu) {
  Level& level = level_of(emu);
  const uint32_t linear = (emu->x86.R_CS_BASE + emu->x86.R_EIP) & 0xFFFFF;
  if (linear == level.return_linear) {
    level.returned = true;
    return 1;
  }
  if (divides_by_zero_base(linear)) {
    level.fault = 0;
    return 1;
  }
  return 0;
}

Regs regs_of(const x86emu_t* emu) {
  const auto& x = emu->x86;
  return {x.R_AX, x.R_BX, x.R_CX, x.R_DX, x.R_BP, x.R_SI, x.R_DI, uint16_t(x.R_FLG),
          x.R_DS, x.R_ES};
}

void regs_put(x86emu_t* emu, const Regs& r) {
  auto& x = emu->x86;
  x.R_AX = r.ax;
  x.R_BX = r.bx;
  x.R_CX = r.cx;
  x.R_DX = r.dx;
  x.R_BP = r.bp;
  x.R_SI = r.si;
  x.R_DI = r.di;
  x.R_FLG = (x.R_FLG & ~0xFFFFu) | r.flags;
  if (x.R_DS != r.ds) x86emu_set_seg_register(emu, emu->x86.R_DS_SEL, r.ds);
  if (x.R_ES != r.es) x86emu_set_seg_register(emu, emu->x86.R_ES_SEL, r.es);
}

int on_interrupt(x86emu_t* emu, u8 number, unsigned type) {
  Level& level = level_of(emu);
  // Processor exceptions, the divide error among them, come marked for a restart.
  if ((type & 0xFF) != INTR_TYPE_SOFT || (type & INTR_MODE_RESTART)) {
    level.fault = number;
    x86emu_stop(emu);
    return 1;
  }
  Regs r = regs_of(emu);
  service_charge = 0;
  if (machine_serve(number, r)) {
    regs_put(emu, r);
    level.charged += kServiceCharge + service_charge;
    if (error_is_pending() || past_bound(emu, level)) x86emu_stop(emu);
    return 1;
  }
  // A vector the program set up itself is followed; an empty one leaves everything as it was.
  const uint32_t vector = uint32_t(number) * 4;
  for (uint32_t i = 0; i < 4; ++i)
    if (machine_read(vector + i) != 0) return 0;
  return 1;
}

// The opcode of an invalid instruction goes into "Unknown Opcode (  )" for the program to show.
void note_unknown_opcode(x86emu_t* emu) {
  StringDesc* text = unknown_opcode_string;
  if (!text || text->length < 18) return;
  const uint8_t opcode = machine_read(emu->x86.R_CS_BASE + emu->x86.saved_eip);
  static const char kHex[] = "0123456789ABCDEF";
  text->text[16] = uint8_t(kHex[opcode >> 4]);
  text->text[17] = uint8_t(kHex[opcode & 15]);
}

// The processor of this level, fresh: real mode, registers zero, stack in the work area.
x86emu_t* processor_for(int level_number) {
  Level& level = levels[level_number];
  if (!level.emu) {
    level.emu = x86emu_new(X86EMU_PERM_RWX, X86EMU_PERM_RW);
    if (!level.emu) return nullptr;
    x86emu_set_memio_handler(level.emu, on_memory);
    x86emu_set_intr_handler(level.emu, on_interrupt);
    x86emu_set_code_handler(level.emu, on_code);
    level.emu->_private = &level;
  }
  x86emu_t* emu = level.emu;
  x86emu_reset(emu);
  const uint32_t area = area_of(level_number);
  level.return_linear = area + kReturnOffset;
  level.returned = false;
  level.fault = -1;
  x86emu_set_seg_register(emu, emu->x86.R_SS_SEL, uint16_t((area + kStackOffset) >> 4));
  emu->x86.R_ESP = kAreaSize - kStackOffset;
  for (sel_t* seg : {emu->x86.R_DS_SEL, emu->x86.R_ES_SEL, emu->x86.R_FS_SEL, emu->x86.R_GS_SEL})
    x86emu_set_seg_register(emu, seg, kDefaultDataSegment);
  emu->x86.R_EFLG = 0x0202;
  return emu;
}

void push_word(x86emu_t* emu, uint16_t value) {
  emu->x86.R_SP = uint16_t(emu->x86.R_SP - 2);
  const uint32_t at = emu->x86.R_SS_BASE + emu->x86.R_SP;
  machine_write(at, uint8_t(value));
  machine_write(at + 1, uint8_t(value >> 8));
}

// Runs until the return point is reached; false after an error (raised here or by a service).
bool run_to_return(x86emu_t* emu) {
  Level& level = level_of(emu);
  level.start = emu->x86.R_TSC;
  level.charged = 0;
  for (;;) {
    emu->max_instr = emu->x86.R_TSC + kSlice;
    x86emu_run(emu, X86EMU_RUN_MAX_INSTR);
    if (level.returned) return true;
    if (level.fault >= 0) {
      if (level.fault == 6) note_unknown_opcode(emu);
      raise_error(level.fault == 0 ? kOverflow : kIllegalCall);
      return false;
    }
    if (error_is_pending()) return false;
    if (emu->x86.mode & _MODE_HALTED) {
      // No hardware interrupt ever comes: a halt only waits a moment.
      emu->x86.mode &= ~_MODE_HALTED;
      level.charged += kHaltCharge;
      machine_idle();
    }
    if (past_bound(emu, level)) {
      raise_error(kDeviceTimeout);
      return false;
    }
    if (attention_pending.load(kRelaxed) != 0 || shutting_down.load(kRelaxed) != 0) {
      check_statement(0);
      if (error_is_pending()) return false;
    }
  }
}

void registers_store(const x86emu_t* emu, RegisterBlock* out) {
  const Regs r = regs_of(emu);
  machine_registers = {int16_t(r.ax), int16_t(r.bx), int16_t(r.cx), int16_t(r.dx),
                       int16_t(r.bp), int16_t(r.si), int16_t(r.di), int16_t(r.flags),
                       int16_t(r.ds), int16_t(r.es)};
  if (out) *out = machine_registers;
}

// Holds a nesting level for the length of a call.
struct LevelHold {
  LevelHold() { ++depth; }
  ~LevelHold() { --depth; }
};

}  // namespace

void call_absolute(int32_t segment, int32_t offset, const CallArgument* arguments, int32_t count) {
  if (error_is_pending()) return;
  if (count < 0 || count > kArgumentsMax || (count > 0 && !arguments) || depth >= kLevels) {
    raise_error(kIllegalCall);
    return;
  }
  uint32_t copies = 0;
  for (int32_t i = 0; i < count; ++i) {
    const CallArgument& a = arguments[i];
    if (a.variable ? (a.size == 0 || a.size > kCopiesMax - copies)
                   : (a.address < 0 || a.address > 0xFFFFF)) {
      raise_error(kIllegalCall);
      return;
    }
    if (a.variable) copies += a.size;
  }
  const int level = depth;
  x86emu_t* emu = processor_for(level);
  if (!emu) {
    raise_error(kIllegalCall);
    return;
  }
  LevelHold hold;
  const uint32_t area = area_of(level);
  uint32_t copy_at = area + kCopiesOffset;
  for (int32_t i = 0; i < count; ++i) {
    const CallArgument& a = arguments[i];
    uint32_t linear = uint32_t(a.address);
    if (a.variable) {
      linear = copy_at;
      std::memcpy(ConvMemory + copy_at, a.variable, a.size);
      copy_at += a.size;
    }
    push_word(emu, uint16_t(linear >> 4));
    push_word(emu, uint16_t(linear & 15));
  }
  push_word(emu, uint16_t(area >> 4));
  push_word(emu, uint16_t(kReturnOffset));
  x86emu_set_seg_register(emu, emu->x86.R_CS_SEL, uint16_t(segment));
  emu->x86.R_EIP = uint16_t(offset);
  const bool returned = run_to_return(emu);
  registers_store(emu, nullptr);
  if (!returned) return;
  copy_at = area + kCopiesOffset;
  for (int32_t i = 0; i < count; ++i) {
    const CallArgument& a = arguments[i];
    if (!a.variable) continue;
    std::memcpy(a.variable, ConvMemory + copy_at, a.size);
    copy_at += a.size;
  }
}

void call_interrupt(int32_t number, const RegisterBlock* in, RegisterBlock* out) {
  if (error_is_pending()) return;
  if (number < 0 || number > 255 || !in || !out || depth >= kLevels) {
    raise_error(kIllegalCall);
    return;
  }
  const int level = depth;
  x86emu_t* emu = processor_for(level);
  if (!emu) {
    raise_error(kIllegalCall);
    return;
  }
  LevelHold hold;
  const uint32_t area = area_of(level);
  ConvMemory[area + kStubOffset] = 0xCD;  // INT number
  ConvMemory[area + kStubOffset + 1] = uint8_t(number);
  auto segment_or_default = [](int16_t value) {
    return value == -1 ? kDefaultDataSegment : uint16_t(value);
  };
  // The arithmetic and direction flags come from the block; interrupts stay enabled, no trap.
  const Regs r{uint16_t(in->ax),           uint16_t(in->bx),
               uint16_t(in->cx),           uint16_t(in->dx),
               uint16_t(in->bp),           uint16_t(in->si),
               uint16_t(in->di),           uint16_t((uint16_t(in->flags) & 0x0CD5) | 0x0202),
               segment_or_default(in->ds), segment_or_default(in->es)};
  regs_put(emu, r);
  x86emu_set_seg_register(emu, emu->x86.R_CS_SEL, uint16_t(area >> 4));
  emu->x86.R_EIP = kStubOffset;
  if (!run_to_return(emu)) return;
  registers_store(emu, out);
}

void machine_init() {
  machine_registers = RegisterBlock{};
  mouse_driver_reset();
}

void machine_instruction_bound_set(uint64_t bound) {
  instruction_bound = bound == 0 ? kMachineInstructionBound : bound;
}

void machine_idle_sleep_set(int32_t ms) {
  idle_sleep_ms = ms < 0 ? 1 : ms;
}

void machine_charge(uint64_t instructions) {
  service_charge += instructions;
}

void machine_idle() {
  if (idle_sleep_ms > 0) platform_sleep(uint32_t(idle_sleep_ms));
}
