// One loaded outline font: its FreeType face scaled onto a text grid of the font's height, and
// its glyphs, each rendered on first use and kept.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/fonts.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

struct OutlineGlyph {
  bool rendered = false;
  bool measured = false;
  uint32_t index = 0;   // glyph index in the face
  int32_t advance = 0;  // pixels
  int32_t left = 0;     // bitmap's first column from the pen
  int32_t top = 0;      // bitmap's first row from the top of the text row
  int32_t width = 0, rows = 0;
  std::vector<uint8_t> coverage;  // width x rows, 0-255
};

struct OutlineFont {
  GlyphSource source;  // first: the font table holds a pointer to it
  FT_Face face = nullptr;
  std::vector<uint8_t> bytes;  // the file, which the face reads from
  int32_t height = 0;
  int32_t baseline = 0;  // pixel row of the baseline in a text row
  int32_t cell_width = 0;
  int32_t underline_top = 0, underline_rows = 0;
  int32_t options = 0;
  OutlineGlyph glyphs[256];
};

// Opens a face from a copy of the bytes; null when they are no font.
OutlineFont* outline_font_open(FT_Library library, const uint8_t* data, size_t size, int32_t height,
                               int32_t options);
void outline_font_close(OutlineFont* font);
