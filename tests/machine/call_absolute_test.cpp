// Routines run with call_absolute: arguments through far pointers, memory, the instruction
// bound, faults, and the checkpoint between slices.
#include <atomic>
#include <chrono>
#include <thread>

#include "machine_fixture.h"
#include "strings/string_store.h"

namespace {

constexpr uint32_t kCode = 0x20000;  // 2000:0000
constexpr int32_t kSegment = 0x2000;

// push bp; mov bp,sp; les bx,[bp+14]; mov ax,es:[bx]; les bx,[bp+10]; add ax,es:[bx];
// les bx,[bp+6]; mov es:[bx],ax; pop bp; retf 12 -- the third argument gets the sum of the
// first two.
const std::initializer_list<uint8_t> kAddRoutine = {
    0x55, 0x8B, 0xEC, 0xC4, 0x5E, 0x0E, 0x26, 0x8B, 0x07, 0xC4, 0x5E, 0x0A, 0x26,
    0x03, 0x07, 0xC4, 0x5E, 0x06, 0x26, 0x89, 0x07, 0x5D, 0xCA, 0x0C, 0x00};

class CallAbsoluteTest : public MachineTest {};

TEST_F(CallAbsoluteTest, AddsTwoIntegersThroughTheArgumentPointers) {
  place(kCode, kAddRoutine);
  struct Case {
    int16_t a, b, sum;
  };
  for (const Case c : {Case{1234, -234, 1000}, Case{32767, 1, -32768}, Case{-1, -1, -2}}) {
    int16_t a = c.a, b = c.b, sum = 0;
    const CallArgument args[] = {{&a, 2, 0}, {&b, 2, 0}, {&sum, 2, 0}};
    call_absolute(kSegment, 0, args, 3);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(sum, c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(a, c.a);
  }
  // The same with variables the program keeps in the emulated memory itself.
  ConvMemory[0x600] = 40;
  ConvMemory[0x602] = 2;
  const CallArgument in_memory[] = {{nullptr, 0, 0x600}, {nullptr, 0, 0x602}, {nullptr, 0, 0x604}};
  call_absolute(kSegment, 0, in_memory, 3);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(ConvMemory[0x604], 42);
}

TEST_F(CallAbsoluteTest, WritesToTextMemoryShownOnTheScreen) {
  // mov ax,0B800h; mov es,ax; mov word es:[162],1E41h; retf
  place(kCode, {0xB8, 0x00, 0xB8, 0x8E, 0xC0, 0x26, 0xC7, 0x06, 0xA2, 0x00, 0x41, 0x1E, 0xCB});
  call_absolute(kSegment, 0, nullptr, 0);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(cell_char(2, 2), 'A');
  EXPECT_EQ(cell_attr(2, 2), 0x1E);
}

TEST_F(CallAbsoluteTest, OutAndInReachThePaletteDacOfTheScreen) {
  // Entry 5 becomes bright red through 3C8h/3C9h, then is read back through 3C7h/3C9h into
  // 0050:0100 and 0050:0101 (red, green).
  place(kCode, {0xBA, 0xC8, 0x03, 0xB0, 0x05, 0xEE, 0x42, 0xB0, 0x3F, 0xEE, 0xB0,
                0x00, 0xEE, 0xEE, 0xBA, 0xC7, 0x03, 0xB0, 0x05, 0xEE, 0xBA, 0xC9,
                0x03, 0xEC, 0xA2, 0x00, 0x01, 0xEC, 0xA2, 0x01, 0x01, 0xCB});
  ConvMemory[0x600] = ConvMemory[0x601] = 0xEE;
  call_absolute(kSegment, 0, nullptr, 0);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(visible_image->palette->entry[5] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(ConvMemory[0x600], 63);
  EXPECT_EQ(ConvMemory[0x601], 0);
}

TEST_F(CallAbsoluteTest, AsciiAdjustWithBaseZeroIsADivideFault) {
  // aam 0, with and without prefixes before it: error 6, as a divide by zero, and the run goes on.
  for (const std::initializer_list<uint8_t> code :
       {std::initializer_list<uint8_t>{0xD4, 0x00, 0xCB},
        std::initializer_list<uint8_t>{0x66, 0x2E, 0xD4, 0x00, 0xCB}}) {
    place(kCode, code);
    call_absolute(kSegment, 0, nullptr, 0);
    EXPECT_EQ(take_error(), 6u);
  }
  place(kCode, {0xB8, 0x17, 0x00, 0xD4, 0x0A, 0xCB});  // mov ax,23; aam 10; retf
  call_absolute(kSegment, 0, nullptr, 0);
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(CallAbsoluteTest, SegmentAndOffsetWrapLikeTheMemoryStatements) {
  // A far return at 2000:FFFF reached as segment 0x2000 - 65536 and offset -1.
  ConvMemory[kCode + 0xFFFF] = 0xCB;
  call_absolute(kSegment - 65536, -1, nullptr, 0);
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(CallAbsoluteTest, NeverWritesOutsideTheFirstMebibyte) {
  ConvMemory[0x100000] = 0x11;
  ConvMemory[0x10FFEF] = 0x22;
  // mov ax,0FFFFh; mov ds,ax; mov word [10h],5A5Ah (FFFF:0010 wraps to 0);
  // mov byte [0FFFFh],0A5h (FFFF:FFFF wraps to 0xFFEF); retf
  place(kCode, {0xB8, 0xFF, 0xFF, 0x8E, 0xD8, 0xC7, 0x06, 0x10, 0x00, 0x5A, 0x5A, 0xC6, 0x06, 0xFF,
                0xFF, 0xA5, 0xCB});
  call_absolute(kSegment, 0, nullptr, 0);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(ConvMemory[0x0], 0x5A);
  EXPECT_EQ(ConvMemory[0xFFEF], 0xA5);
  // Offsets past the segment's 64 KiB fault, as on the real processor: a word at FFFFh, and a
  // 32-bit offset (xor ax,ax; mov ds,ax; mov word [dword 0FFFFFFF0h],1234h).
  for (const auto& code :
       {std::initializer_list<uint8_t>{0xC7, 0x06, 0xFF, 0xFF, 0xA5, 0xA5, 0xCB},
        {0x31, 0xC0, 0x8E, 0xD8, 0x67, 0xC7, 0x05, 0xF0, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0xCB}}) {
    place(kCode, code);
    call_absolute(kSegment, 0, nullptr, 0);
    EXPECT_EQ(take_error(), 5u);
  }
  EXPECT_EQ(ConvMemory[0x100000], 0x11);
  EXPECT_EQ(ConvMemory[0x10FFEF], 0x22);
}

TEST_F(CallAbsoluteTest, EndlessLoopStopsAtTheInstructionBound) {
  machine_instruction_bound_set(300'000);
  int16_t kept = 7;
  const CallArgument args[] = {{&kept, 2, 0}};
  // les bx,[bp+...] is not needed: the routine stores 99 into its argument copy, then loops.
  // push bp; mov bp,sp; les bx,[bp+6]; mov word es:[bx],99; jmp $
  place(kCode, {0x55, 0x8B, 0xEC, 0xC4, 0x5E, 0x06, 0x26, 0xC7, 0x07, 0x63, 0x00, 0xEB, 0xFE});
  call_absolute(kSegment, 0, args, 1);
  EXPECT_EQ(take_error(), 24u);
  EXPECT_EQ(kept, 7) << "a routine stopped by an error gives nothing back";
  // A halt loop ends too.
  place(kCode, {0xF4, 0xEB, 0xFD});
  call_absolute(kSegment, 0, nullptr, 0);
  EXPECT_EQ(take_error(), 24u);
}

TEST_F(CallAbsoluteTest, TheServicesWorkCountsAgainstTheBound) {
  machine_instruction_bound_set(300'000);
  // A loop printing a 2,000-character string through DOS, counting its rounds at 50:0:
  // inc word [0]; mov ah,9; mov dx,100h; int 21h; jmp back. Counted by its instructions alone
  // it would go round 60,000 times.
  std::memset(ConvMemory + 0x600, 'x', 2000);
  ConvMemory[0x600 + 2000] = '$';
  place(kCode, {0xFF, 0x06, 0x00, 0x00, 0xB4, 0x09, 0xBA, 0x00, 0x01, 0xCD, 0x21, 0xEB, 0xF3});
  call_absolute(kSegment, 0, nullptr, 0);
  EXPECT_EQ(take_error(), 24u);
  const int rounds = ConvMemory[0x500] | ConvMemory[0x501] << 8;
  EXPECT_GE(rounds, 5);
  EXPECT_LE(rounds, 10);
}

TEST_F(CallAbsoluteTest, FaultsBecomeRuntimeErrors) {
  struct Case {
    std::initializer_list<uint8_t> code;
    uint32_t error;
  };
  const Case cases[] = {
      {{0x31, 0xC9, 0xF7, 0xF1, 0xCB}, 6},  // xor cx,cx; div cx
      {{0x0F, 0xA2, 0xCB}, 5},              // cpuid: no such instruction here
      {{0x0F, 0x0B, 0xCB}, 5},              // ud2
  };
  for (const Case& c : cases) {
    place(kCode, c.code);
    call_absolute(kSegment, 0, nullptr, 0);
    EXPECT_EQ(take_error(), c.error) << int(*c.code.begin());
  }
  const std::string opcode(reinterpret_cast<const char*>(unknown_opcode_string->text),
                           size_t(unknown_opcode_string->length));
  EXPECT_EQ(opcode, "Unknown Opcode (0F)");
}

TEST_F(CallAbsoluteTest, BadArgumentsAreIllegalCalls) {
  ConvMemory[kCode] = 0xCB;
  int16_t v = 0;
  std::vector<uint8_t> big(4081);
  const CallArgument too_big[] = {{big.data(), uint32_t(big.size()), 0}};
  const CallArgument outside[] = {{nullptr, 0, 0x100000}};
  const CallArgument negative[] = {{nullptr, 0, -1}};
  const CallArgument empty[] = {{&v, 0, 0}};
  for (const CallArgument* a : {too_big, outside, negative, empty}) {
    call_absolute(kSegment, 0, a, 1);
    EXPECT_EQ(take_error(), 5u);
  }
  std::vector<CallArgument> many(257, CallArgument{nullptr, 0, 0x600});
  call_absolute(kSegment, 0, many.data(), 257);
  EXPECT_EQ(take_error(), 5u);
  call_absolute(kSegment, 0, many.data(), 256);
  EXPECT_EQ(take_error(), 0u);
  call_absolute(kSegment, 0, nullptr, -1);
  EXPECT_EQ(take_error(), 5u);
}

TEST_F(CallAbsoluteTest, DoesNothingWhileAnErrorIsPending) {
  place(kCode, kAddRoutine);
  int16_t a = 1, b = 2, sum = 0;
  const CallArgument args[] = {{&a, 2, 0}, {&b, 2, 0}, {&sum, 2, 0}};
  raise_error(9);
  call_absolute(kSegment, 0, args, 3);
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(take_error(), 9u);
}

std::atomic<int> handler_runs{0};
uint16_t handler_ticks = 0;
// A handler that itself calls machine code while the routine it interrupted waits.
void count_run(int64_t) {
  ++handler_runs;
  RegisterBlock in{}, out{};
  call_interrupt(0x1A, &in, &out);
  handler_ticks = uint16_t(out.dx);
}

TEST_F(CallAbsoluteTest, EventsReachALongRunningRoutine) {
  machine_instruction_bound_set(2'000'000);
  handler_runs = 0;
  event_handler_bind(1, count_run);
  KeyEventTable[1].handler = 1;
  KeyEventTable[1].state = 1;
  KeyEventTable[1].pending = 1;
  attention_raise();
  ConvMemory[0x46C] = 0x77;
  place(kCode, {0xEB, 0xFE});
  call_absolute(kSegment, 0, nullptr, 0);
  EXPECT_EQ(handler_runs.load(), 1) << "the event was dispatched between slices";
  EXPECT_EQ(handler_ticks, 0x77) << "the handler's own interrupt ran beside the routine";
  EXPECT_EQ(take_error(), 24u);
}

TEST_F(CallAbsoluteTest, APauseHoldsTheRoutineUntilItEnds) {
  machine_instruction_bound_set(200'000);
  paused.fetch_or(1);
  attention_raise();
  std::atomic<bool> done{false};
  place(kCode, {0xEB, 0xFE});
  std::thread routine([&] {
    call_absolute(kSegment, 0, nullptr, 0);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(done.load()) << "the routine ran on while paused";
  paused.fetch_and(uint8_t(~1));
  program_wake.signal();
  routine.join();
  EXPECT_EQ(take_error(), 24u);
}

}  // namespace
