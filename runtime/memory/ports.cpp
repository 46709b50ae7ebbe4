// Port reads and writes: keyboard data, the retrace latch and the palette DAC of the shown
// screen's palette (pages share page 0's).
#include "memory/ports.h"

#include "core/run_state.h"
#include "errors/errors.h"
#include "input/scan_port.h"
#include "memory/conv_access.h"
#include "screen/image.h"

namespace {

constexpr int32_t kIllegal = 5;
constexpr int32_t kOverflow = 6;

constexpr int32_t kKeyboardData = 0x60;
constexpr int32_t kDacReadIndex = 0x3C7;
constexpr int32_t kDacWriteIndex = 0x3C8;
constexpr int32_t kDacData = 0x3C9;
constexpr int32_t kDisplayStatus = 0x3DA;
constexpr uint8_t kRetraceBits = 0x09;

// One address register with a mode and a component counter, as the hardware has.
struct DacState {
  uint8_t index;
  uint8_t component;  // 0 red, 1 green, 2 blue
  uint8_t reading;    // 1 after a write to 0x3C7
  uint8_t levels[3];  // values written so far for the entry
};
DacState dac;

Palette* shown_palette() {
  const Image* shown = visible_image.get();
  return shown ? shown->palette : nullptr;
}

// 8-bit channel to 6-bit level and back; the default palettes store round(v * 255 / 63), and
// these round trips give v back for every level.
uint8_t level_of(uint32_t channel) {
  return uint8_t((channel * 63 + 127) / 255);
}
uint32_t channel_of(uint8_t level) {
  return (uint32_t(level) * 255 + 31) / 63;
}

uint8_t dac_read() {
  const Palette* palette = shown_palette();
  const uint32_t colour = palette ? palette->entry[dac.index] : 0;
  const uint8_t value = level_of((colour >> (16 - 8 * dac.component)) & 0xFF);
  if (++dac.component == 3) {
    dac.component = 0;
    ++dac.index;
  }
  return value;
}

void dac_write(uint8_t value) {
  dac.levels[dac.component] = value & 0x3F;
  if (++dac.component < 3) return;
  dac.component = 0;
  if (Palette* palette = shown_palette()) {
    uint32_t& entry = palette->entry[dac.index];
    entry = (entry & 0xFF000000u) | channel_of(dac.levels[0]) << 16 |
            channel_of(dac.levels[1]) << 8 | channel_of(dac.levels[2]);
  }
  ++dac.index;
}

uint8_t display_status() {
  const bool latched = retrace_latch.exchange(0, kRelaxed) != 0;
  return latched || retrace_live.load(kRelaxed) != 0 ? kRetraceBits : 0;
}

}  // namespace

int32_t port_in(int64_t port) {
  if (error_is_pending()) return 0;
  const int32_t p = word_argument(port);
  if (p < 0) {
    raise_error(kOverflow);
    return 0;
  }
  switch (p) {
    case kKeyboardData:
      return scan_code_port_read();
    case kDisplayStatus:
      return display_status();
    case kDacReadIndex:
      return dac.reading ? 3 : 0;
    case kDacWriteIndex:
      return dac.index;
    case kDacData:
      return dac_read();
    default:
      return 0xFF;
  }
}

void port_out(int64_t port, int64_t value) {
  if (error_is_pending()) return;
  const int32_t p = word_argument(port);
  if (p < 0) {
    raise_error(kOverflow);
    return;
  }
  if (value < 0 || value > 255) {
    raise_error(kIllegal);
    return;
  }
  switch (p) {
    case kDacReadIndex:
    case kDacWriteIndex:
      dac.index = uint8_t(value);
      dac.component = 0;
      dac.reading = p == kDacReadIndex;
      break;
    case kDacData:
      dac_write(uint8_t(value));
      break;
    default:
      break;
  }
}

void ports_reset() {
  dac = DacState{};
}
