// The FontTable of the six built-in fonts and the two glyph sets they draw with.
#pragma once
#include <cstdint>

// Font numbers 0-31 are reserved for built-in fonts; only 8, 9, 14, 15, 16 and 17 exist.
constexpr int32_t kFontSlots = 32;

// Option flags of a font.
constexpr int32_t kFontBold = 1;
constexpr int32_t kFontItalic = 2;
constexpr int32_t kFontUnderline = 4;
constexpr int32_t kFontDontBlend = 8;
constexpr int32_t kFontMonospace = 16;
constexpr int32_t kFontUnicode = 32;

// Loaded outline fonts take the numbers from kFontSlots up to kFontTableSize - 1.
constexpr int32_t kFontTableSize = 1024;

// Four parallel arrays indexed by font number.
struct FontMetrics {
  int32_t height[kFontTableSize];
  int32_t width[kFontTableSize];  // 1 for a proportional outline font: its columns are pixels
  int32_t flags[kFontTableSize];
  intptr_t rasteriser[kFontTableSize];  // 0 for built-in fonts, a GlyphSource* for outline fonts
};
extern FontMetrics FontTable;

// 256 glyphs each, one byte per pixel (0 clear, 255 set), rows top first: 64 bytes per glyph
// for 8x8, 128 for 8x16.
extern uint8_t Glyphs8x8[256 * 64];
extern uint8_t Glyphs8x16[256 * 128];

// The ROM bit patterns the glyph sets are expanded from (generated data).
extern const uint8_t kGlyphBits8x8[256 * 8];
extern const uint8_t kGlyphBits8x16[256 * 16];

// Fills the metrics of the built-in fonts (start-up).
void font_table_init();
// Expands the glyph sets from their bit patterns (start-up).
void glyphs_init();

// True for the numbers of the six built-in fonts and of loaded outline fonts.
bool font_exists(int32_t font);
// Glyph width and height in pixels of an existing font; a text page's cell size.
inline int32_t font_width(int32_t font) {
  return FontTable.width[font & (kFontTableSize - 1)];
}
inline int32_t font_height(int32_t font) {
  return FontTable.height[font & (kFontTableSize - 1)];
}

// ---- Outline fonts -------------------------------------------------------------------------
// The font loader lies above this layer; it reaches text output through a GlyphSource that it
// puts in the font's rasteriser entry.

struct Image;

struct GlyphSource {
  // Draws a byte's glyph on a graphics image in its colours and print mode, the pen at pixel x of
  // the text row whose top pixel row is y.
  void (*draw)(const GlyphSource* self, Image* img, uint8_t code, int32_t x, int32_t y);
  // Pixels the pen moves after the byte.
  int32_t (*advance)(const GlyphSource* self, uint8_t code);
  // Pixels the pen moves between two bytes before the second is drawn.
  int32_t (*kerning)(const GlyphSource* self, uint8_t left, uint8_t right);
  bool proportional;  // columns are pixels; otherwise each glyph sits in a cell of the font's width
};

// The glyph source of a loaded font; null for built-in fonts and unused numbers.
inline const GlyphSource* font_glyph_source(int32_t font) {
  return reinterpret_cast<const GlyphSource*>(FontTable.rasteriser[font & (kFontTableSize - 1)]);
}

// First of the glyph's pixel rows for a font (rows 1-14 of the 8x16 set for 14 and 15), each
// row 8 bytes; the glyph has font_height rows. Double-width fonts draw each pixel twice.
const uint8_t* font_glyph_rows(int32_t font, uint8_t code);
