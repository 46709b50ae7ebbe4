// FontTable metrics of the built-in fonts and the expanded glyph sets.
#include "screen/fonts.h"

#include <initializer_list>

// Fills the metrics of the six built-in fonts and expands the packed ROM glyph bits into one byte
// per pixel; font_glyph_rows then points into those expanded sets, and font_exists accepts the
// built-in numbers or any loaded number whose rasteriser entry is set. font_table_init clears the
// whole table first, so an outline font registered before it is lost.
FontMetrics FontTable;
uint8_t Glyphs8x8[256 * 64];
uint8_t Glyphs8x16[256 * 128];

namespace {

// Each source byte is one glyph row with the most significant bit leftmost; byte i becomes pixels
// i*8 to i*8+7, e.g. 0x81 gives 255,0,0,0,0,0,0,255.
void expand(const uint8_t* bits, uint8_t* pixels, int rows) {
  for (int i = 0; i < 256 * rows; ++i) {
    for (int k = 0; k < 8; ++k) pixels[i * 8 + k] = (bits[i] & (0x80 >> k)) ? 255 : 0;
  }
}

}  // namespace

void font_table_init() {
  FontTable = {};
  // Fonts 8, 14 and 16 are the ROM sizes; 9, 15 and 17 the same glyphs twice as wide.
  for (int32_t base : {8, 14, 16}) {
    const int32_t height = base == 8 ? 8 : base;
    for (int32_t font : {base, base + 1}) {
      FontTable.height[font] = height;
      FontTable.width[font] = font == base ? 8 : 16;
      FontTable.flags[font] = kFontMonospace;
      FontTable.rasteriser[font] = 0;
    }
  }
}

void glyphs_init() {
  expand(kGlyphBits8x8, Glyphs8x8, 8);
  expand(kGlyphBits8x16, Glyphs8x16, 16);
}

bool font_exists(int32_t font) {
  switch (font) {
    case 8:
    case 9:
    case 14:
    case 15:
    case 16:
    case 17:
      return true;
    default:
      // Other numbers below kFontSlots are never fonts, even with a rasteriser set, and the range
      // check keeps the index inside the table.
      return font >= kFontSlots && font < kFontTableSize && FontTable.rasteriser[font] != 0;
  }
}

const uint8_t* font_glyph_rows(int32_t font, uint8_t code) {
  switch (font) {
    case 8:
    case 9:
      return Glyphs8x8 + code * 64;
    case 14:
    case 15:
      return Glyphs8x16 + code * 128 + 8;
    default:
      // Every other number, including outline fonts, gets the full 16-row glyph.
      return Glyphs8x16 + code * 128;
  }
}
