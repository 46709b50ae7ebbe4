// The standard VGA and EGA palettes, mode 10's display colours and the 32-bit blend tables.
#include "screen/palettes.h"

#include <cmath>
#include <cstdlib>

// Layout after palettes_init: entries 0-15 are the CGA colours, 16-31 the greys, 32-247 nine rings
// of 24 colours each, and 248-255 opaque black.
uint32_t DefaultPalette256[256];
uint32_t DefaultPalette64[64];
// Indexed as [blink phase][display colour]: colour i shows PseudoColourTable[0][i] in one phase
// and PseudoColourTable[1][i] in the other.
uint32_t PseudoColourTable[2][9];
// Both pointers stay null until blend_tables_build succeeds, and they are set together only after
// both tables are filled, so a non-null BlendTable here always comes with a complete AlphaTable.
uint8_t* BlendTable = nullptr;
uint8_t* AlphaTable = nullptr;

namespace {

// The 16 CGA colours, entries 0-15 of the VGA palette.
constexpr uint32_t kCga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// 6-bit DAC levels of the greys, entries 16-31.
constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Levels L0-L4 of the nine colour rings, entries 32-247.
constexpr int kRingLevels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                   {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                   {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

// The walk of one ring as level indices (R, G, B): blue to magenta to red to yellow to green to
// cyan and back toward blue.
constexpr int kRingWalk[24][3] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3},
                                  {4, 0, 2}, {4, 0, 1}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},
                                  {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 4, 1},
                                  {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};

constexpr uint32_t kOpaque = 0xFF000000;

// Scales a 6-bit DAC level (0-63) to 0-255 with rounding: 63 gives 255, 31 gives round(125.48) =
// 125, and 32 gives round(129.52) = 130.
uint32_t dac(int level) {
  return uint32_t(std::lround(level * 255.0 / 63.0));
}

// Components must already be 0-255; a larger value would spill into the neighbouring channel's
// bits.
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
  return kOpaque | r << 16 | g << 8 | b;
}

}  // namespace

void palettes_init() {
  // The CGA values are already 8-bit, so they only need the opaque alpha.
  for (int i = 0; i < 16; ++i) DefaultPalette256[i] = kOpaque | kCga[i];
  for (int i = 0; i < 16; ++i) {
    const uint32_t v = dac(kGreys[i]);
    DefaultPalette256[16 + i] = rgb(v, v, v);
  }
  // Ring r, step s lands at entry 32 + r * 24 + s. For example, ring 1, step 0 is entry 56: walk
  // {0, 0, 4} picks levels {31, 31, 63}, which gives colour (125, 125, 255).
  for (int ring = 0; ring < 9; ++ring) {
    for (int step = 0; step < 24; ++step) {
      const int* walk = kRingWalk[step];
      const int* levels = kRingLevels[ring];
      DefaultPalette256[32 + ring * 24 + step] =
          rgb(dac(levels[walk[0]]), dac(levels[walk[1]]), dac(levels[walk[2]]));
    }
  }
  // The 9 × 24 = 216 ring entries end at 247, so the last eight entries are opaque black.
  for (int i = 248; i < 256; ++i) DefaultPalette256[i] = kOpaque;

  // The 6-bit index is read as rgbRGB. Bits 2, 1 and 0 give 0xAA of red, green and blue, and bits
  // 5, 4 and 3 add 0x55. For example, 20 (bits 4 and 2) gives 0xAA5500, and 63 gives 0xFFFFFF.
  for (uint32_t i = 0; i < 64; ++i) {
    auto bit = [i](int n) { return (i >> n) & 1; };
    DefaultPalette64[i] = rgb(0xAA * bit(2) + 0x55 * bit(5), 0xAA * bit(1) + 0x55 * bit(4),
                              0xAA * bit(0) + 0x55 * bit(3));
  }

  constexpr uint32_t kBlack = 0x000000, kGrey = 0x808080, kWhite = 0xFFFFFF;
  // Unlike the palette entries, these colours carry no alpha bits. Colour 1, for example, is black
  // in phase 0 and grey in phase 1.
  const uint32_t phase0[9] = {kBlack, kBlack, kBlack, kGrey, kGrey, kGrey, kWhite, kWhite, kWhite};
  const uint32_t phase1[9] = {kBlack, kGrey, kWhite, kBlack, kGrey, kWhite, kBlack, kGrey, kWhite};
  for (int i = 0; i < 9; ++i) {
    PseudoColourTable[0][i] = phase0[i];
    PseudoColourTable[1][i] = phase1[i];
  }
}

bool blend_tables_build() {
  // Once both tables exist, later calls return at once without rebuilding.
  if (BlendTable && AlphaTable) return true;
  // The blend table is 16 MiB, indexed by (alpha, source, destination); the alpha table is 64 KiB,
  // indexed by a pair of alphas.
  auto* blend = static_cast<uint8_t*>(std::malloc(size_t(256) * 256 * 256));
  auto* alpha = static_cast<uint8_t*>(std::malloc(size_t(256) * 256));
  // On failure, whichever block was allocated is freed (free of null does nothing) and the globals
  // stay null, so a later call can try again.
  if (!blend || !alpha) {
    std::free(blend);
    std::free(alpha);
    return false;
  }
  // Each entry is round(a/255 · s + (1 − a/255) · d). With a = 255 the result is s and with a = 0
  // it is d; a = 128, s = 255, d = 0 gives 128.
  for (int a = 0; a < 256; ++a) {
    const float fa = float(a) / 255.0f;
    const float fd = 1.0f - fa;
    uint8_t* row = blend + size_t(a) * 65536;
    for (int s = 0; s < 256; ++s) {
      for (int d = 0; d < 256; ++d) row[s * 256 + d] = uint8_t(std::lround(fa * s + fd * d));
    }
  }
  // The combined coverage is 1 − (1 − i)(1 − j), which is symmetric in i and j. Either alpha at
  // 255 gives 255, and i = j = 128 gives round(0.752 · 255) = 192.
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) {
      const double clear = (1.0 - i / 255.0) * (1.0 - j / 255.0);
      alpha[i * 256 + j] = uint8_t(std::lround((1.0 - clear) * 255.0));
    }
  }
  // Published only after both loops finish, so no one reads a half-built table through these
  // pointers.
  BlendTable = blend;
  AlphaTable = alpha;
  return true;
}
