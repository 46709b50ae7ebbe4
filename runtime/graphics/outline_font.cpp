// Outline glyphs: code page 437 to Unicode, scaling onto the text grid, rendering once, and
// drawing in an image's colours and print mode (anti-aliased on 32-bit images, thresholded at
// half coverage on palette images).
#include "graphics/outline_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "screen/image.h"
#include "strings/cp437.h"

namespace {

// Rounds a 26.6 fixed-point value to whole pixels, halves upward: adding 32 (half of 64) before
// the arithmetic shift, so 96 (1.5 px) gives 2 and -96 gives -1.
int32_t round26(FT_Pos v) {
  return int32_t((v + 32) >> 6);
}

// Loads a glyph outline with the font's bold and italic; false when the face cannot.
bool load(OutlineFont* f, uint32_t index) {
  // Embedded bitmap strikes are skipped so each glyph arrives as an outline that the oblique and
  // embolden steps can change; any other slot format is refused below.
  if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = f->face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  // Both styles change the outline held in the slot, so they are reapplied on every load; rendered
  // loads the glyph again and so gets them again.
  if (f->options & kFontItalic) FT_GlyphSlot_Oblique(slot);
  if (f->options & kFontBold) FT_GlyphSlot_Embolden(slot);
  return true;
}

// Looks up and caches the glyph index and pixel advance of a code on first use. The flag is set
// before loading, so a glyph the face cannot load is not tried again and keeps advance 0. Code 0
// asks the face for character 0 instead of going through the code page table.
OutlineGlyph& measured(OutlineFont* f, uint8_t code) {
  OutlineGlyph& g = f->glyphs[code];
  if (g.measured) return g;
  g.measured = true;
  g.index = FT_Get_Char_Index(f->face, code == 0 ? 0 : cp437_to_unicode(code));
  if (load(f, g.index))
    g.advance = std::clamp(round26(f->face->glyph->advance.x), 0, 8 * f->height);
  return g;
}

// Needs the index from measured, then loads the outline again because the slot only holds the last
// loaded glyph. The flag is set first, so any failure below leaves a glyph with width and rows 0,
// which draw treats as having no coverage.
const OutlineGlyph& rendered(OutlineFont* f, uint8_t code) {
  OutlineGlyph& g = measured(f, code);
  if (g.rendered) return g;
  g.rendered = true;
  if (!load(f, g.index)) return g;
  FT_GlyphSlot slot = f->face->glyph;
  // A broken outline could ask for an enormous bitmap: such a glyph stays empty.
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  // The box is in 26.6 units, hence the division by 64; for height 16 a glyph may span at most 192
  // pixels each way.
  const int64_t limit = int64_t(f->height) * 8 + 64;
  if ((int64_t(box.xMax) - box.xMin) / 64 > limit || (int64_t(box.yMax) - box.yMin) / 64 > limit) {
    return g;
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& b = slot->bitmap;
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.width == 0 || b.rows == 0) return g;
  g.width = int32_t(b.width);
  g.rows = int32_t(b.rows);
  g.left = slot->bitmap_left;
  // bitmap_top counts rows above the baseline; with baseline 12 and bitmap_top 10 the bitmap
  // starts 2 rows below the top of the text row.
  g.top = f->baseline - slot->bitmap_top;
  g.coverage.resize(size_t(g.width) * g.rows);
  for (int32_t r = 0; r < g.rows; ++r) {
    // Row r starts r pitches after the buffer for a positive pitch; for a negative pitch it is
    // read (rows - 1 - r) pitch lengths past the buffer, e.g. row 0 of 3 rows two rows in. Only
    // width bytes are copied, so row padding is dropped.
    const uint8_t* line = b.buffer + (b.pitch >= 0 ? r : r - g.rows + 1) * b.pitch;
    std::memcpy(g.coverage.data() + size_t(r) * g.width, line, size_t(g.width));
  }
  // Rescales fewer grey levels to 0-255: with num_grays 5 (levels 0-4), level 2 becomes 2 * 255 /
  // 4 = 127.
  const int32_t max_level = b.num_grays > 1 ? b.num_grays - 1 : 255;
  if (max_level != 255) {
    for (uint8_t& c : g.coverage) c = uint8_t(std::min(255, c * 255 / max_level));
  }
  return g;
}

// Multiplies the colour's alpha by coverage / 255, rounded, and keeps its RGB: alpha 255 at
// coverage 128 gives 128.
uint32_t scaled_alpha(uint32_t colour, uint32_t coverage) {
  const uint32_t a = ((colour >> 24) * coverage + 127) / 255;
  return (colour & 0xFFFFFF) | a << 24;
}

// Blends all four bytes, alpha included, by coverage; coverage 0 returns bg exactly and 255
// returns fg exactly.
uint32_t mix(uint32_t bg, uint32_t fg, uint32_t coverage) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 24; shift += 8) {
    const uint32_t b = (bg >> shift) & 0xFF, f = (fg >> shift) & 0xFF;
    out |= ((b * (255 - coverage) + f * coverage + 127) / 255) << shift;
  }
  return out;
}

// The GlyphSource is the first member of OutlineFont, so its pointer is cast back to the font. A
// monospaced glyph is centred in its cell: cell width 10 and advance 6 shift it 2 pixels right.
// Columns run over the union of the cell and the bitmap, clipped to the image; only columns inside
// the cell ever get background, so an overhanging glyph adds foreground without erasing its
// neighbour.
void draw(const GlyphSource* self, Image* img, uint8_t code, int32_t x, int32_t y) {
  auto* f = reinterpret_cast<OutlineFont*>(const_cast<GlyphSource*>(self));
  const OutlineGlyph& g = rendered(f, code);
  const int64_t cell_w = self->proportional ? g.advance : f->cell_width;
  const int64_t gx =
      int64_t(x) + (self->proportional ? 0 : (f->cell_width - g.advance) / 2) + g.left;
  const int64_t gy = int64_t(y) + g.top;
  const int64_t x_first = std::max<int64_t>({std::min<int64_t>(x, gx), 0});
  const int64_t x_end = std::min<int64_t>(std::max<int64_t>(x + cell_w, gx + g.width), img->width);
  const int64_t y_first = std::max<int64_t>(y, 0);
  // Rows stop at the font height, so any part of a bitmap above or below the text row is not
  // drawn.
  const int64_t y_end = std::min<int64_t>(int64_t(y) + f->height, img->height);
  const bool wide = img->pixel_bytes == 4;
  const bool underline = (f->options & kFontUnderline) != 0;
  for (int64_t py = y_first; py < y_end; ++py) {
    const int64_t gr = py - gy;
    const bool glyph_row = gr >= 0 && gr < g.rows;
    const bool underline_row =
        underline && py - y >= f->underline_top && py - y < f->underline_top + f->underline_rows;
    for (int64_t px = x_first; px < x_end; ++px) {
      const bool in_cell = px >= x && px < x + cell_w;
      uint32_t cov = 0;
      const int64_t gc = px - gx;
      if (glyph_row && gc >= 0 && gc < g.width) cov = g.coverage[size_t(gr) * g.width + size_t(gc)];
      if (underline_row && in_cell) cov = 255;
      const int32_t ix = int32_t(px), iy = int32_t(py);
      // Palette images have no partial coverage: 128 and up counts as set. Print mode 2 leaves
      // foreground out and mode 1 leaves background out; any other mode writes both.
      if (!wide) {
        const bool set = cov >= 128;
        if (set && img->print_mode != 2) {
          image_pixel_put(img, ix, iy, img->fg);
        } else if (!set && in_cell && img->print_mode != 1) {
          image_pixel_put(img, ix, iy, img->bg);
        }
        continue;
      }
      // Mode 1 writes foreground faded by coverage; mode 2 writes background in the cell faded by
      // the uncovered part; other modes mix the two in the cell and fade the foreground in over
      // the overhang.
      switch (img->print_mode) {
        case 1:
          if (cov) image_pixel_put(img, ix, iy, scaled_alpha(img->fg, cov));
          break;
        case 2:
          if (in_cell && cov < 255) image_pixel_put(img, ix, iy, scaled_alpha(img->bg, 255 - cov));
          break;
        default:
          if (in_cell) {
            image_pixel_put(img, ix, iy, mix(img->bg, img->fg, cov));
          } else if (cov) {
            image_pixel_put(img, ix, iy, scaled_alpha(img->fg, cov));
          }
          break;
      }
    }
  }
}

int32_t advance(const GlyphSource* self, uint8_t code) {
  auto* f = reinterpret_cast<OutlineFont*>(const_cast<GlyphSource*>(self));
  return self->proportional ? measured(f, code).advance : f->cell_width;
}

// Zero for monospaced fonts and faces without kerning; codes go through measured to get glyph
// indexes, and the result is held within one row height either way.
int32_t kerning(const GlyphSource* self, uint8_t left, uint8_t right) {
  auto* f = reinterpret_cast<OutlineFont*>(const_cast<GlyphSource*>(self));
  if (!self->proportional || !FT_HAS_KERNING(f->face)) return 0;
  FT_Vector k{};
  const uint32_t a = measured(f, left).index, b = measured(f, right).index;
  if (FT_Get_Kerning(f->face, a, b, FT_KERNING_DEFAULT, &k) != 0) return 0;
  return std::clamp(round26(k.x), -f->height, f->height);
}

}  // namespace

OutlineFont* outline_font_open(FT_Library library, const uint8_t* data, size_t size, int32_t height,
                               int32_t options) {
  // The bytes are copied because the face keeps reading from the buffer it was opened on for as
  // long as it lives.
  auto* f = new OutlineFont;
  f->bytes.assign(data, data + size);
  f->height = height;
  f->options = options;
  f->source = {draw, advance, kerning, (options & kFontMonospace) == 0};
  // face is reset to null so outline_font_close skips FT_Done_Face on a face that never opened.
  if (FT_New_Memory_Face(library, f->bytes.data(), FT_Long(f->bytes.size()), 0, &f->face) != 0) {
    f->face = nullptr;
    outline_font_close(f);
    return nullptr;
  }
  FT_Face face = f->face;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    outline_font_close(f);
    return nullptr;
  }
  // The result is not checked; without a Unicode charmap, lookups go through whatever charmap the
  // face has selected.
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  // Scale so that the face's ascender-to-descender span is the row height; the baseline sits
  // at the ascender.
  const double upem = face->units_per_EM;
  double span = double(face->ascender) - double(face->descender);
  double ascender = face->ascender;
  // Unusable metrics fall back to a one-em span with the baseline at 0.8 em.
  if (!(span > 0 && span < 16 * upem && ascender >= 0 && ascender <= span)) {
    span = upem;
    ascender = 0.8 * upem;
  }
  const double em = height * upem / span;
  // At 72 dpi a point is a pixel. With 2048 units per em, ascender 1900 and descender -500, span
  // is 2400 and height 16 gives em 13.65 px, so char size 874 in 26.6 units; it never goes below
  // 64, one pixel.
  const FT_F26Dot6 char_size = std::max<FT_F26Dot6>(64, FT_F26Dot6(std::lround(em * 64)));
  if (FT_Set_Char_Size(face, 0, char_size, 72, 72) != 0) {
    outline_font_close(f);
    return nullptr;
  }
  // For the example above the baseline is 1900 * 16 / 2400 = 12.67, rounded to row 13.
  f->baseline = std::clamp<int32_t>(int32_t(std::lround(ascender * height / span)), 0, height);
  const double px_per_unit = em / upem;
  const int32_t thickness = std::clamp<int32_t>(
      int32_t(std::lround(face->underline_thickness * px_per_unit)), 1, std::max(1, height / 8));
  const int32_t below =
      std::clamp<int32_t>(int32_t(std::lround(-face->underline_position * px_per_unit)), 1, height);
  // underline_position is negative below the baseline, hence the negation; the line is centred on
  // that position and cut off at the bottom of the row.
  f->underline_top = std::clamp(f->baseline + below - thickness / 2, 0, height - 1);
  f->underline_rows = std::min(thickness, height - f->underline_top);
  // A monospaced cell holds the widest of the printable characters.
  int32_t widest = 0;
  // Measuring codes 32-126 here also fills their entries in the glyph cache.
  for (int code = 32; code < 127; ++code)
    widest = std::max(widest, measured(f, uint8_t(code)).advance);
  f->cell_width = std::max(1, widest);
  return f;
}

void outline_font_close(OutlineFont* font) {
  if (font->face) FT_Done_Face(font->face);
  delete font;
}
