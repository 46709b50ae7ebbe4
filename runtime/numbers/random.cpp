// The random-number generator: a 24-bit linear congruential sequence.
#include "numbers/random.h"

#include <bit>

#include "errors/errors.h"
#include "numbers/seed_prompt.h"

uint32_t rnd_state = 0x50000;
const uint32_t rnd_initial_state = 0x50000;

namespace {

constexpr uint32_t kStateMask = 0xFFFFFF;
constexpr double kStateRange = 16'777'216.0;

}  // namespace

float random_next(float x, bool x_given) {
  if (error_is_pending()) return 0;
  if (!x_given) x = 1;
  // x = 0 gives the current state scaled to [0, 1), which is the number the last call returned.
  if (x == 0) return float(rnd_state / kStateRange);
  if (x < 0) {
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    // The state becomes x's low 24 bits plus its top byte, so equal x gives equal state; for
    // example, -1.0f (0xBF800000) gives 0x800000 + 0xBF = 0x8000BF.
    rnd_state = (bits & kStateMask) + (bits >> 24);
  }
  // Unsigned arithmetic wraps modulo 2^32, and 2^24 divides that, so the mask gives the exact step
  // modulo 2^24.
  rnd_state = (rnd_state * 16'598'013u + 12'820'163u) & kStateMask;
  return float(rnd_state / kStateRange);
}

void random_seed(RandomSeedKind kind, double seed) {
  if (error_is_pending()) return;
  const uint32_t high = uint32_t(std::bit_cast<uint64_t>(seed) >> 32);
  // XOR-ing the upper and lower 16 bits of the double's high word keeps sign, exponent and top
  // mantissa bits in the new seed.
  const uint32_t folded = (high ^ (high >> 16)) & 0xFFFF;
  switch (kind) {
    case RandomSeedKind::reset:
      rnd_state = folded * 256 + (rnd_initial_state & 0xFF);
      break;
    case RandomSeedKind::number:
      rnd_state = folded * 256 + (rnd_state & 0xFF);
      break;
    case RandomSeedKind::ask: {
      int16_t typed = 0;
      if (!seed_prompt_read(&typed)) return;
      // The 16-bit pattern fills bits 8 to 23, so -1 becomes 0xFFFF00 plus the kept low byte.
      rnd_state = uint32_t(uint16_t(typed)) * 256 + (rnd_state & 0xFF);
      break;
    }
  }
}
