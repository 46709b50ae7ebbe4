// call_interrupt and the services behind it: keyboard, video, clock, DOS, unknown interrupts.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "input/key_ring.h"
#include "machine_fixture.h"
#include "screen/cursor_colour.h"
#include "screen/screen_dump.h"
#include "screen/screen_mode.h"
#include "screen/text_output.h"

namespace {

class InterruptTest : public MachineTest {};

TEST_F(InterruptTest, KeyboardReadsTheKeyRing) {
  RegisterBlock status = interrupt(0x16, with_ax(0x0100));
  EXPECT_TRUE(u(status.flags) & 0x40) << "no key: zero flag set";
  ring_put('q', 0x10);
  ring_put(0, 0x48);  // cursor up
  status = interrupt(0x16, with_ax(0x0100));
  EXPECT_FALSE(u(status.flags) & 0x40);
  EXPECT_EQ(u(status.ax), 0x1071) << "status leaves the key waiting";
  EXPECT_EQ(u(interrupt(0x16, with_ax(0x0000)).ax), 0x1071);
  EXPECT_EQ(u(interrupt(0x16, with_ax(0x1000)).ax), 0x4800);
  EXPECT_EQ(key_ring_head(), key_ring_tail());
  ConvMemory[0x417] = 0x23;
  ConvMemory[0x418] = 0x05;
  EXPECT_EQ(u(interrupt(0x16, with_ax(0x0200)).ax) & 0xFF, 0x23);
  EXPECT_EQ(u(interrupt(0x16, with_ax(0x1200)).ax), 0x0523);
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(InterruptTest, KeyboardReadWaitsForAKeyPressedLater) {
  std::thread typist([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ring_put('z', 0x2C);
  });
  const RegisterBlock out = interrupt(0x16, with_ax(0x0000));
  typist.join();
  EXPECT_EQ(u(out.ax), 0x2C7A);
}

TEST_F(InterruptTest, TeletypeOutputIsSeenOnScreen) {
  for (const char ch : std::string("Hi\r\nthere\b\bX\a"))
    interrupt(0x10, with_ax(0x0E00 | uint8_t(ch)));
  EXPECT_EQ(screen_row_text(dest_image.get(), 1).substr(0, 3), "Hi ");
  EXPECT_EQ(screen_row_text(dest_image.get(), 2).substr(0, 6), "theXe ");
  // Codes that printing takes as cursor controls show their glyphs.
  interrupt(0x10, with_ax(0x0E1E));
  EXPECT_EQ(cell_char(2, 5), 0x1E);
  // DOS prints a '$'-terminated string from DS:DX through the same output.
  const char text[] = "\r\nDOS says hi$ignored";
  std::memcpy(ConvMemory + 0x700, text, sizeof text);
  RegisterBlock r = with_ax(0x0900);
  r.ds = 0x70;
  r.dx = 0;
  interrupt(0x21, r);
  EXPECT_EQ(screen_row_text(dest_image.get(), 3).substr(0, 12), "DOS says hi ");
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(InterruptTest, VideoModeCursorAndCharacters) {
  RegisterBlock r = with_ax(0x0200);
  r.dx = 0x0407;  // row 4, column 7 counted from 0
  interrupt(0x10, r);
  EXPECT_EQ(cursor_row_get(), 5);
  EXPECT_EQ(cursor_col_get(), 8);
  r = with_ax(0x0100);
  r.cx = 0x0607;
  interrupt(0x10, r);
  const RegisterBlock where = interrupt(0x10, with_ax(0x0300));
  EXPECT_EQ(u(where.dx), 0x0407);
  EXPECT_EQ(u(where.cx), 0x0607);
  // Write a character three times with an attribute; the cursor stays.
  r = with_ax(0x0941);
  r.bx = 0x004E;
  r.cx = 3;
  interrupt(0x10, r);
  EXPECT_EQ(cell_char(5, 10), 'A');
  EXPECT_EQ(cell_attr(5, 10), 0x4E);
  EXPECT_EQ(cell_char(5, 11), ' ');
  EXPECT_EQ(u(interrupt(0x10, with_ax(0x0800)).ax), 0x4E41);
  EXPECT_EQ(u(interrupt(0x10, with_ax(0x0F00)).ax), 0x5003) << "80 columns, mode 3";
  // Mode 13h through the screen: 320 x 200, 256 colours.
  interrupt(0x10, with_ax(0x0013));
  EXPECT_EQ(dest_image->mode, 13);
  EXPECT_EQ(u(interrupt(0x10, with_ax(0x0F00)).ax), 0x2813);
  // A character drawn in a graphics mode reads back by its glyph.
  interrupt(0x10, with_ax(0x0E57));
  r = with_ax(0x0200);
  interrupt(0x10, r);
  EXPECT_EQ(u(interrupt(0x10, with_ax(0x0800)).ax) & 0xFF, 'W');
  interrupt(0x10, with_ax(0x0012));
  EXPECT_EQ(dest_image->mode, 12);
  interrupt(0x10, with_ax(0x0001));
  EXPECT_EQ(dest_image->mode, 0);
  EXPECT_EQ(dest_image->width, 40);
  // An unknown BIOS mode changes nothing.
  interrupt(0x10, with_ax(0x0008));
  EXPECT_EQ(dest_image->width, 40);
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(InterruptTest, PaletteRegisters) {
  interrupt(0x10, with_ax(0x0012));
  RegisterBlock r = with_ax(0x1010);
  r.bx = 5;
  r.dx = 0x3F00;  // red 63
  r.cx = 0x2000;  // green 32, blue 0
  interrupt(0x10, r);
  EXPECT_EQ(dest_image->palette->entry[5], 0xFFFF8200u);
  r = with_ax(0x1015);
  r.bx = 5;
  const RegisterBlock back = interrupt(0x10, r);
  EXPECT_EQ(u(back.dx) >> 8, 63);
  EXPECT_EQ(u(back.cx), 0x2000);
  // Attribute register 1 shows EGA colour 0x3F (white) and reads back as it.
  r = with_ax(0x1000);
  r.bx = 0x3F01;
  interrupt(0x10, r);
  EXPECT_EQ(dest_image->palette->entry[1], 0xFFFFFFFFu);
  r = with_ax(0x1007);
  r.bx = 0x0001;
  EXPECT_EQ(u(interrupt(0x10, r).bx) >> 8, 0x3F);
  // A block of DAC registers from memory, and read back into memory.
  const uint8_t triples[] = {1, 2, 3, 60, 61, 62};
  std::memcpy(ConvMemory + 0x800, triples, sizeof triples);
  r = with_ax(0x1012);
  r.bx = 254;
  r.cx = 5;  // only two fit below 256
  r.es = 0x80;
  interrupt(0x10, r);
  r.ax = 0x1017;
  r.dx = 0x10;
  interrupt(0x10, r);
  EXPECT_EQ(std::memcmp(ConvMemory + 0x810, triples, sizeof triples), 0);
  EXPECT_EQ(ConvMemory[0x816], 0) << "nothing past register 255";
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(InterruptTest, ClockAndDate) {
  ConvMemory[0x46C] = 0x34;
  ConvMemory[0x46D] = 0x12;
  ConvMemory[0x46E] = 0x05;
  const RegisterBlock ticks = interrupt(0x1A, with_ax(0x0000));
  EXPECT_EQ(u(ticks.cx), 0x0005);
  EXPECT_EQ(u(ticks.dx), 0x1234);
  const RegisterBlock time = interrupt(0x21, with_ax(0x2C00));
  EXPECT_LT(u(time.cx) >> 8, 24);
  EXPECT_LT(u(time.cx) & 0xFF, 60);
  EXPECT_LT(u(time.dx) >> 8, 60);
  EXPECT_LT(u(time.dx) & 0xFF, 100);
  const RegisterBlock date = interrupt(0x21, with_ax(0x2A00));
  EXPECT_GE(u(date.cx), 2024);
  EXPECT_GE(u(date.dx) >> 8, 1);
  EXPECT_LE(u(date.dx) >> 8, 12);
  EXPECT_LE(u(date.ax) & 0xFF, 6);
  const RegisterBlock rtc = interrupt(0x1A, with_ax(0x0400));
  EXPECT_EQ(u(rtc.cx) >> 8, 0x20) << "the century in BCD";
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(InterruptTest, UnknownInterruptsLeaveTheRegisters) {
  const RegisterBlock in{0x1111, 0x2222, 0x3333, 0x4444, 0x5555,
                         0x6666, 0x7777, 0x0A93, 0x1234, 0x4321};
  for (const int32_t number : {0x00, 0x13, 0x60, 0xFF}) {
    const RegisterBlock out = interrupt(number, in);
    EXPECT_EQ(std::memcmp(&out, &in, sizeof in), 0) << number;
  }
  // Unknown functions of served interrupts too.
  for (const auto& [number, ax] :
       {std::pair{0x10, 0x7700}, {0x16, 0x3300}, {0x1A, 0x7F00}, {0x21, 0x4C00}, {0x33, 0x0055}}) {
    RegisterBlock r = in;
    r.ax = int16_t(ax);
    const RegisterBlock out = interrupt(number, r);
    EXPECT_EQ(std::memcmp(&out, &r, sizeof r), 0) << number << " " << ax;
  }
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(InterruptTest, AVectorTheProgramSetUpIsFollowed) {
  // mov ax,1234h; iret at 3000:0000, and interrupt 60h pointing there.
  place(0x30000, {0xB8, 0x34, 0x12, 0xCF});
  place(0x60 * 4, {0x00, 0x00, 0x00, 0x30});
  EXPECT_EQ(u(interrupt(0x60, with_ax(0)).ax), 0x1234);
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(InterruptTest, BadNumbersAndBlocksAreIllegalCalls) {
  RegisterBlock r{};
  for (const int32_t number : {-1, 256, INT32_MIN, INT32_MAX}) {
    call_interrupt(number, &r, &r);
    EXPECT_EQ(take_error(), 5u) << number;
  }
  call_interrupt(0x10, nullptr, &r);
  EXPECT_EQ(take_error(), 5u);
  call_interrupt(0x10, &r, nullptr);
  EXPECT_EQ(take_error(), 5u);
}

TEST_F(InterruptTest, DefaultSegmentsAndFlagsOfTheBlock) {
  // An interrupt routine of our own reports DS and ES in AX and BX: mov ax,ds; mov bx,es; iret
  place(0x30000, {0x8C, 0xD8, 0x8C, 0xC3, 0xCF});
  place(0x61 * 4, {0x00, 0x00, 0x00, 0x30});
  RegisterBlock in{};
  in.ds = -1;
  in.es = 0x1234;
  in.flags = int16_t(0xFFFF);
  const RegisterBlock out = interrupt(0x61, in);
  EXPECT_EQ(u(out.ax), 0x50);
  EXPECT_EQ(u(out.bx), 0x1234);
  EXPECT_EQ(u(out.flags) & 0x0100, 0) << "no trap flag";
  EXPECT_EQ(u(out.flags) & 0x0CD5, 0x0CD5) << "arithmetic and direction flags kept";
}

// A routine that waits in INT 16h for a key lets shutdown park the program thread. The parked
// thread never comes back, so the scene plays in a child process of its own.
TEST_F(InterruptTest, ShutdownReachesARoutineWaitingForAKey) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::thread program([] {
      RegisterBlock in{}, out{};
      call_interrupt(0x16, &in, &out);
    });
    program.detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shutting_down.store(1);
    attention_raise();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (program_thread_parked.load() == 0 && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    _exit(program_thread_parked.load() == 1 ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
