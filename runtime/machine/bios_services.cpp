// The keyboard (INT 16h), clock (INT 1Ah) and DOS (INT 21h) services, and the dispatch by
// interrupt number.
#include <time.h>

#include "core/conv_memory.h"
#include "core/events.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "input/key_wait.h"
#include "machine/machine.h"
#include "machine/machine_internal.h"
#include "platform/clock.h"
#include "screen/text_output.h"

namespace {

KeyWait key_wait_hook = nullptr;

constexpr uint16_t kRingFirst = 30;
constexpr uint16_t kRingEnd = 62;
constexpr uint32_t kMsPerDay = 86'400'000;

std::atomic_ref<uint16_t> ring_word(uint32_t linear) {
  return conv_word(linear);
}

// The key at the head of the BIOS ring as AX (scan code high, character low); false when empty.
// Taking it moves the head on, as the runtime's own key reading does.
bool ring_peek(uint16_t* key, bool take) {
  const uint16_t head = ring_word(kBiosKeyRingHead).load(std::memory_order_relaxed);
  if (head == ring_word(kBiosKeyRingTail).load(std::memory_order_acquire)) return false;
  if (head < kRingFirst || head >= kRingEnd || (head & 1)) return false;
  *key = uint16_t(ConvMemory[0x400 + head] | (ConvMemory[0x401 + head] << 8));
  if (take) {
    const uint16_t next = head + 2 == kRingEnd ? kRingFirst : uint16_t(head + 2);
    ring_word(kBiosKeyRingHead).store(next, std::memory_order_release);
  }
  return true;
}

uint8_t bcd(int value) {
  return uint8_t((value / 10) << 4 | (value % 10));
}

// Milliseconds since midnight on the clock the BIOS tick count follows.
uint32_t ms_of_day() {
  return (platform_clock_ms() - start_clock_ms.load(kRelaxed) + start_ms_of_day.load(kRelaxed)) %
         kMsPerDay;
}

bool local_date(struct tm* out) {
  const time_t now = time(nullptr);
  return now != time_t(-1) && localtime_r(&now, out) != nullptr;
}

uint32_t tick_count() {
  uint32_t ticks = 0;
  for (uint32_t i = 0; i < 3; ++i) ticks |= uint32_t(machine_read(kBiosTickCount + i)) << (8 * i);
  return ticks;
}

uint32_t last_ticks_read = 0xFFFFFFFF;

// Teletype output of one character, as INT 10h function 0Eh and DOS print it.
void teletype(uint8_t ch);

}  // namespace

void machine_key_wait_set(KeyWait wait) {
  key_wait_hook = wait;
}

void machine_key_wait() {
  if (key_wait_hook)
    key_wait_hook();
  else
    key_wait(true);
}

bool bios_keyboard(Regs& r) {
  const uint8_t function = high(r.ax);
  switch (function) {
    case 0x00:
    case 0x10: {  // read a key, waiting for one
      uint16_t key = 0;
      while (!ring_peek(&key, true)) {
        if (attention_pending.load(kRelaxed) != 0 || shutting_down.load(kRelaxed) != 0)
          check_statement(0);
        if (error_is_pending()) return true;
        machine_key_wait();
      }
      r.ax = key;
      return true;
    }
    case 0x01:
    case 0x11: {  // key status: ZF set when none waits
      uint16_t key = 0;
      if (ring_peek(&key, false)) {
        r.ax = key;
        r.flags &= uint16_t(~kFlagZero);
      } else {
        r.flags |= kFlagZero;
        machine_idle();
      }
      return true;
    }
    case 0x02:  // shift flags
      set_low(r.ax, machine_read(kBiosKeyboardFlags1));
      return true;
    case 0x12:
      set_low(r.ax, machine_read(kBiosKeyboardFlags1));
      set_high(r.ax, machine_read(kBiosKeyboardFlags2));
      return true;
    default:
      return false;
  }
}

bool bios_clock(Regs& r) {
  switch (high(r.ax)) {
    case 0x00: {  // tick count since midnight in CX:DX, no midnight flag
      const uint32_t ticks = tick_count();
      if (ticks == last_ticks_read) machine_idle();
      last_ticks_read = ticks;
      r.cx = uint16_t(ticks >> 16);
      r.dx = uint16_t(ticks);
      set_low(r.ax, 0);
      return true;
    }
    case 0x02: {  // real-time clock time in BCD
      const uint32_t s = ms_of_day() / 1000;
      r.cx = uint16_t(bcd(int(s / 3600)) << 8 | bcd(int(s / 60 % 60)));
      r.dx = uint16_t(bcd(int(s % 60)) << 8);
      r.flags &= uint16_t(~kFlagCarry);
      return true;
    }
    case 0x04: {  // real-time clock date in BCD
      struct tm t {};
      if (!local_date(&t)) {
        r.flags |= kFlagCarry;
        return true;
      }
      const int year = t.tm_year + 1900;
      r.cx = uint16_t(bcd(year / 100 % 100) << 8 | bcd(year % 100));
      r.dx = uint16_t(bcd(t.tm_mon + 1) << 8 | bcd(t.tm_mday));
      r.flags &= uint16_t(~kFlagCarry);
      return true;
    }
    default:
      return false;
  }
}

bool dos_services(Regs& r) {
  switch (high(r.ax)) {
    case 0x02:  // print the character in DL
      teletype(low(r.dx));
      set_low(r.ax, low(r.dx));
      return true;
    case 0x09: {  // print the string at DS:DX up to '$' (one segment at most)
      for (uint32_t i = 0; i < 0x10000 && !error_is_pending(); ++i) {
        const uint8_t ch = machine_read(seg_linear(r.ds, uint16_t(r.dx + i)));
        if (ch == '$') break;
        teletype(ch);
      }
      set_low(r.ax, '$');
      return true;
    }
    case 0x2A: {  // date: CX year, DH month, DL day, AL day of the week
      struct tm t {};
      if (!local_date(&t)) {
        t = tm{};
        t.tm_mday = 1;
        t.tm_year = 80;
      }
      r.cx = uint16_t(t.tm_year + 1900);
      r.dx = uint16_t((t.tm_mon + 1) << 8 | t.tm_mday);
      set_low(r.ax, uint8_t(t.tm_wday));
      return true;
    }
    case 0x2C: {  // time: CH hour, CL minute, DH second, DL hundredths
      const uint32_t ms = ms_of_day();
      const uint32_t s = ms / 1000;
      r.cx = uint16_t((s / 3600) << 8 | (s / 60 % 60));
      r.dx = uint16_t((s % 60) << 8 | (ms % 1000) / 10);
      return true;
    }
    default:
      return false;
  }
}

bool machine_serve(uint8_t number, Regs& r) {
  switch (number) {
    case 0x10:
      return bios_video(r);
    case 0x16:
      return bios_keyboard(r);
    case 0x1A:
      return bios_clock(r);
    case 0x21:
      return dos_services(r);
    case 0x33:
      return mouse_driver(r);
    default:
      return false;
  }
}

namespace {
void teletype(uint8_t ch) {
  // DOS expands a tab to the next tab stop; the BIOS would show its glyph.
  if (ch == 9) {
    machine_charge(kChargePerCharacter);
    print_bytes(&ch, 1, 0);
    return;
  }
  Regs r{};
  r.ax = uint16_t(0x0E00 | ch);
  bios_video(r);
}
}  // namespace
