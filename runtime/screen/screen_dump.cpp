// Pages as text for debugging: text cells directly, glyph cells matched against the font.
#include "screen/screen_dump.h"

#include <cstdio>

#include "screen/fonts.h"
#include "screen/image.h"

namespace {

// Code 0 reads as a space; anything outside 32-126 reads as '.'.
char printable(uint8_t code) {
  if (code == 0) return ' ';
  return (code >= 32 && code < 127) ? char(code) : '.';
}

// Pixels are row-major with width entries per row. A 4-byte image is read as uint32 and any other
// as one byte per pixel.
uint32_t pixel_at(const Image* img, int32_t x, int32_t y) {
  const size_t o = size_t(y) * img->width + x;
  if (img->pixel_bytes == 4) return reinterpret_cast<const uint32_t*>(img->pixels)[o];
  return img->pixels[o];
}

// A glyph row keeps one byte per bit column at rows[r * 8 + column]. scale widens each column to
// scale pixels, so with a 16-pixel-wide font k runs 0-15 and k / 2 picks the column. Every set bit
// must be exactly ink and every clear bit anything else.
bool glyph_matches(const Image* img, int32_t x0, int32_t y0, uint32_t ink, uint8_t code) {
  const int32_t height = font_height(img->font);
  const int32_t scale = font_width(img->font) / 8;
  const uint8_t* rows = font_glyph_rows(img->font, code);
  for (int32_t r = 0; r < height; ++r) {
    for (int32_t k = 0; k < 8 * scale; ++k) {
      const bool set = rows[r * 8 + k / scale] != 0;
      if (set != (pixel_at(img, x0 + k, y0 + r) == ink)) return false;
    }
  }
  return true;
}

// The character a glyph cell shows: ' ' for a cell of one colour, '?' when no glyph matches.
char cell_glyph(const Image* img, int32_t col, int32_t row) {
  // Cells are 1-based, so cell (1, 1) starts at pixel (0, 0) and cell (3, 2) at (2w, h).
  const int32_t w = font_width(img->font), h = font_height(img->font);
  const int32_t x0 = (col - 1) * w, y0 = (row - 1) * h;
  uint32_t colours[2];
  int count = 0;
  // Gathers the distinct colours of the cell; a third colour means no single glyph can draw it, so
  // the cell reads as '?' at once.
  for (int32_t y = y0; y < y0 + h; ++y) {
    for (int32_t x = x0; x < x0 + w; ++x) {
      const uint32_t c = pixel_at(img, x, y);
      if (count > 0 && c == colours[0]) continue;
      if (count > 1 && c == colours[1]) continue;
      if (count == 2) return '?';
      colours[count++] = c;
    }
  }
  // With one colour there is nothing to match. With none, the font has zero width or height.
  if (count < 2) return ' ';
  // Printable characters first, so a cell reads as the letter rather than a look-alike.
  for (int pass = 0; pass < 2; ++pass) {
    for (int code = 0; code < 256; ++code) {
      // Pass 0 tries codes 33-126; pass 1 tries every other code, including space and 0.
      const bool plain = code >= 33 && code < 127;
      if (plain != (pass == 0)) continue;
      // Either colour may be the ink, so each is tried in turn.
      for (uint32_t ink : colours) {
        if (glyph_matches(img, x0, y0, ink, uint8_t(code))) return printable(uint8_t(code));
      }
    }
  }
  return '?';
}

}  // namespace

std::string screen_row_text(const Image* img, int32_t row) {
  std::string text;
  // A missing image or a row outside 1..text rows gives an empty string.
  if (!img || !img->pixels || row < 1 || row > image_text_rows(img)) return text;
  const int32_t cols = image_text_cols(img);
  for (int32_t col = 1; col <= cols; ++col) {
    if (img->is_text) {
      // Text pixels are 2-byte cells with the character byte first; only that byte is read.
      text += printable(img->pixels[(size_t(row - 1) * img->width + (col - 1)) * 2]);
    } else {
      text += cell_glyph(img, col, row);
    }
  }
  return text;
}

std::string screen_dump(const Image* img) {
  std::string out;
  if (!img) return out;
  const int32_t rows = image_text_rows(img);
  for (int32_t row = 1; row <= rows; ++row) {
    char number[16];
    // The row number is padded to three characters, e.g. "  7|"; a row above 999 widens the
    // prefix.
    std::snprintf(number, sizeof number, "%3d|", int(row));
    out += number;
    out += screen_row_text(img, row);
    out += "|\n";
  }
  return out;
}
