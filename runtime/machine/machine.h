// Machine code: real-mode x86 routines run from the emulated memory, and software interrupts
// with a register block, served by the runtime's keyboard, screen, mouse and clock.
#pragma once
#include <cstdint>

// The register block of a software interrupt, as the program's 16-bit integers hold it.
struct RegisterBlock {
  int16_t ax, bx, cx, dx, bp, si, di, flags, ds, es;
};

// The registers the last call left (zero at start-up).
extern RegisterBlock machine_registers;

// One argument of call_absolute. With a variable, its size bytes are copied into the machine's
// argument area before the call and back after a normal return, and the routine gets a far
// pointer to the copy. Without one, address is a linear address of ConvMemory (0 to 0xFFFFF)
// that the routine gets as the far pointer address / 16 : address % 16.
struct CallArgument {
  void* variable;
  uint32_t size;
  int32_t address;
};

// Runs the routine at segment:offset (each taken modulo 65536, as the memory statements take
// them), with far pointers to the arguments pushed left to right, until it makes its far
// return. Error 5 for more than 256 arguments or copies over 4,080 bytes; error 24 when the
// routine does not return within the instruction bound; error 5 (6 for a divide fault) when
// the processor faults. The copies come back only after a normal return.
void call_absolute(int32_t segment, int32_t offset, const CallArgument* arguments, int32_t count);

// Runs software interrupt number (0-255, else error 5) with the in block, and stores the
// registers it leaves into out. A ds or es of -1 means the default data segment (0x50).
void call_interrupt(int32_t number, const RegisterBlock* in, RegisterBlock* out);

// Start-up: zeroes machine_registers and forgets the mouse driver's state.
void machine_init();

// Where the window's pixel (x, y) lies on the frame; the window layer registers it at start-up.
// Without one, window pixels are frame pixels.
using WindowToFrame = void (*)(int32_t* x, int32_t* y);
void machine_window_mapping_set(WindowToFrame map);

// Runaway routines: at most this many instructions per call.
constexpr uint64_t kMachineInstructionBound = 100'000'000;
// Test seams. The instruction bound (0 restores the default); the milliseconds a status poll
// that finds nothing new and a HLT give up the processor (negative restores the default of 1);
// the wait of INT 16h for a key (null restores key_wait).
void machine_instruction_bound_set(uint64_t bound);
void machine_idle_sleep_set(int32_t ms);
using KeyWait = void (*)();
void machine_key_wait_set(KeyWait wait);
