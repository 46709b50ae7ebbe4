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

// Bytes 0-31 and 127 are the PC's pictures, 128-255 its accented letters, lines and symbols.
const uint16_t kCodePage437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

namespace {

int32_t round26(FT_Pos v) {
  return int32_t((v + 32) >> 6);
}

// Loads a glyph outline with the font's bold and italic; false when the face cannot.
bool load(OutlineFont* f, uint32_t index) {
  if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = f->face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  if (f->options & kFontItalic) FT_GlyphSlot_Oblique(slot);
  if (f->options & kFontBold) FT_GlyphSlot_Embolden(slot);
  return true;
}

OutlineGlyph& measured(OutlineFont* f, uint8_t code) {
  OutlineGlyph& g = f->glyphs[code];
  if (g.measured) return g;
  g.measured = true;
  g.index = FT_Get_Char_Index(f->face, kCodePage437[code]);
  if (load(f, g.index))
    g.advance = std::clamp(round26(f->face->glyph->advance.x), 0, 8 * f->height);
  return g;
}

const OutlineGlyph& rendered(OutlineFont* f, uint8_t code) {
  OutlineGlyph& g = measured(f, code);
  if (g.rendered) return g;
  g.rendered = true;
  if (!load(f, g.index)) return g;
  FT_GlyphSlot slot = f->face->glyph;
  // A broken outline could ask for an enormous bitmap: such a glyph stays empty.
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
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
  g.top = f->baseline - slot->bitmap_top;
  g.coverage.resize(size_t(g.width) * g.rows);
  for (int32_t r = 0; r < g.rows; ++r) {
    const uint8_t* line = b.buffer + (b.pitch >= 0 ? r : r - g.rows + 1) * b.pitch;
    std::memcpy(g.coverage.data() + size_t(r) * g.width, line, size_t(g.width));
  }
  const int32_t max_level = b.num_grays > 1 ? b.num_grays - 1 : 255;
  if (max_level != 255) {
    for (uint8_t& c : g.coverage) c = uint8_t(std::min(255, c * 255 / max_level));
  }
  return g;
}

uint32_t scaled_alpha(uint32_t colour, uint32_t coverage) {
  const uint32_t a = ((colour >> 24) * coverage + 127) / 255;
  return (colour & 0xFFFFFF) | a << 24;
}

uint32_t mix(uint32_t bg, uint32_t fg, uint32_t coverage) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 24; shift += 8) {
    const uint32_t b = (bg >> shift) & 0xFF, f = (fg >> shift) & 0xFF;
    out |= ((b * (255 - coverage) + f * coverage + 127) / 255) << shift;
  }
  return out;
}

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
      if (!wide) {
        const bool set = cov >= 128;
        if (set && img->print_mode != 2) {
          image_pixel_put(img, ix, iy, img->fg);
        } else if (!set && in_cell && img->print_mode != 1) {
          image_pixel_put(img, ix, iy, img->bg);
        }
        continue;
      }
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
  auto* f = new OutlineFont;
  f->bytes.assign(data, data + size);
  f->height = height;
  f->options = options;
  f->source = {draw, advance, kerning, (options & kFontMonospace) == 0};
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
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  // Scale so that the face's ascender-to-descender span is the row height; the baseline sits
  // at the ascender.
  const double upem = face->units_per_EM;
  double span = double(face->ascender) - double(face->descender);
  double ascender = face->ascender;
  if (!(span > 0 && span < 16 * upem && ascender >= 0 && ascender <= span)) {
    span = upem;
    ascender = 0.8 * upem;
  }
  const double em = height * upem / span;
  const FT_F26Dot6 char_size = std::max<FT_F26Dot6>(64, FT_F26Dot6(std::lround(em * 64)));
  if (FT_Set_Char_Size(face, 0, char_size, 72, 72) != 0) {
    outline_font_close(f);
    return nullptr;
  }
  f->baseline = std::clamp<int32_t>(int32_t(std::lround(ascender * height / span)), 0, height);
  const double px_per_unit = em / upem;
  const int32_t thickness = std::clamp<int32_t>(
      int32_t(std::lround(face->underline_thickness * px_per_unit)), 1, std::max(1, height / 8));
  const int32_t below =
      std::clamp<int32_t>(int32_t(std::lround(-face->underline_position * px_per_unit)), 1, height);
  f->underline_top = std::clamp(f->baseline + below - thickness / 2, 0, height - 1);
  f->underline_rows = std::min(thickness, height - f->underline_top);
  // A monospaced cell holds the widest of the printable characters.
  int32_t widest = 0;
  for (int code = 32; code < 127; ++code)
    widest = std::max(widest, measured(f, uint8_t(code)).advance);
  f->cell_width = std::max(1, widest);
  return f;
}

void outline_font_close(OutlineFont* font) {
  if (font->face) FT_Done_Face(font->face);
  delete font;
}
