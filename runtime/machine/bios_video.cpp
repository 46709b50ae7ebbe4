// The video services of INT 10h, through the screen operations: modes, the cursor, characters
// written and read at the cursor, teletype output and the palette registers.
#include <algorithm>
#include <cstring>

#include "errors/errors.h"
#include "machine/machine_internal.h"
#include "screen/cursor_colour.h"
#include "screen/fonts.h"
#include "screen/image.h"
#include "screen/image_handles.h"
#include "screen/palettes.h"
#include "screen/screen_mode.h"
#include "screen/text_output.h"

namespace {

// BIOS mode numbers and the screen modes that show them; text modes give their columns.
struct BiosMode {
  uint8_t bios;
  int32_t mode;
  int32_t text_cols;
};
constexpr BiosMode kBiosModes[] = {
    {0x00, 0, 40}, {0x01, 0, 40}, {0x02, 0, 80}, {0x03, 0, 80}, {0x07, 0, 80},
    {0x04, 1, 0},  {0x05, 1, 0},  {0x06, 2, 0},  {0x0D, 7, 0},  {0x0E, 8, 0},
    {0x0F, 10, 0}, {0x10, 9, 0},  {0x11, 11, 0}, {0x12, 12, 0}, {0x13, 13, 0},
};

const BiosMode* bios_mode_find(uint8_t bios) {
  for (const BiosMode& m : kBiosModes)
    if (m.bios == bios) return &m;
  return nullptr;
}

uint8_t bios_mode_of(const Image* img) {
  if (img->mode == 0) return img->width <= 40 ? 0x01 : 0x03;
  for (const BiosMode& m : kBiosModes)
    if (m.text_cols == 0 && m.mode == img->mode) return m.bios;
  return 0x03;
}

void set_mode(uint8_t al) {
  const BiosMode* m = bios_mode_find(al & 0x7F);
  if (!m) return;
  machine_charge(kChargePerModeSet);
  screen_set(m->mode, 0, 0, 0, 0, kScreenModeGiven);
  const Image* img = dest_image.get();
  if (m->text_cols != 0 && (img->width != m->text_cols || img->height != 25))
    text_size_set(0, m->text_cols, 25, kTextColsGiven | kTextRowsGiven);
  // Bit 7 keeps what the screen showed; a mode the screen already had is cleared too.
  if (!(al & 0x80)) clear_screen(0, 0, 0);
}

void cursor_move(Image* img, int32_t row, int32_t col) {
  img->cursor_row = int16_t(std::clamp(row, 1, std::max(1, image_text_rows(img))));
  img->cursor_col = int16_t(std::clamp(col, 1, std::max(1, image_text_cols(img))));
  img->wrap_pending = 0;
}

// Writes ch count times from the cursor on, in cell order, without moving the cursor: with the
// attribute (text) or foreground colour (graphics) given, else the image's own.
void write_chars(uint8_t ch, uint16_t count, bool colour_given, uint8_t colour) {
  Image* img = dest_image.get();
  const int32_t rows = image_text_rows(img), cols = image_text_cols(img);
  const int16_t row = img->cursor_row, col = img->cursor_col;
  const uint32_t fg = img->fg;
  int32_t cell = (row - 1) * cols + (col - 1);
  machine_charge(kChargePerCharacter * count);
  for (uint32_t i = 0; i < count && cell < rows * cols; ++i, ++cell) {
    if (img->is_text) {
      uint8_t* p = img->pixels + size_t(cell) * 2;
      p[0] = ch;
      if (colour_given) p[1] = colour;
      continue;
    }
    img->cursor_row = int16_t(cell / cols + 1);
    img->cursor_col = int16_t(cell % cols + 1);
    if (colour_given) img->fg = img->pixel_bits == 32 ? fg : colour & img->colour_mask;
    put_char(ch);
  }
  img->cursor_row = row;
  img->cursor_col = col;
  img->fg = fg;
}

// The glyph rows of a graphics image's font, one byte per row, leftmost pixel in bit 7.
const uint8_t* glyph_rows(int32_t font, uint8_t ch) {
  if (font == 8) return kGlyphBits8x8 + ch * 8;
  return kGlyphBits8x16 + ch * 16 + (font == 14 ? 1 : 0);
}

// The character and attribute at the cursor. A graphics cell is matched against the font's
// glyphs by which pixels differ from the background; no match reads as 0.
uint16_t read_char() {
  const Image* img = dest_image.get();
  const int32_t row = img->cursor_row - 1, col = img->cursor_col - 1;
  if (row < 0 || col < 0 || row >= image_text_rows(img) || col >= image_text_cols(img)) return 0;
  if (img->is_text) {
    const uint8_t* p = img->pixels + (size_t(row) * img->width + col) * 2;
    return uint16_t(p[0] | p[1] << 8);
  }
  const int32_t gw = font_width(img->font), gh = font_height(img->font);
  if (gw != 8 || (gh != 8 && gh != 14 && gh != 16)) return 0;
  uint8_t cell[16];
  for (int32_t y = 0; y < gh; ++y) {
    uint8_t bits = 0;
    for (int32_t x = 0; x < 8; ++x) {
      const size_t at = size_t(row * gh + y) * img->width + size_t(col * 8 + x);
      const uint32_t pixel = img->pixel_bytes == 4
                                 ? reinterpret_cast<const uint32_t*>(img->pixels)[at]
                                 : img->pixels[at];
      if (pixel != (img->pixel_bytes == 4 ? img->bg : img->bg & img->colour_mask))
        bits |= uint8_t(0x80 >> x);
    }
    cell[y] = bits;
  }
  for (int ch = 0; ch < 256; ++ch)
    if (std::memcmp(glyph_rows(img->font, uint8_t(ch)), cell, size_t(gh)) == 0) return uint16_t(ch);
  return 0;
}

void teletype(uint8_t ch) {
  machine_charge(kChargePerCharacter);
  Image* img = dest_image.get();
  switch (ch) {
    case 7:  // the bell makes no sound here
      return;
    case 8:
      if (img->cursor_col > 1) --img->cursor_col;
      img->wrap_pending = 0;
      return;
    case 10: {
      const int16_t col = img->cursor_col;
      img->wrap_pending = 0;
      new_line();
      dest_image.get()->cursor_col = col;
      return;
    }
    case 13:
      img->cursor_col = 1;
      img->wrap_pending = 0;
      return;
    case 9:
    case 11:
    case 12:
    case 28:
    case 29:
    case 30:
    case 31: {
      // Printing would take these as cursor controls; the BIOS shows their glyphs.
      if (img->wrap_pending) {
        img->wrap_pending = 0;
        new_line();
        img = dest_image.get();
      }
      put_char(ch);
      if (img->cursor_col < image_text_cols(img))
        ++img->cursor_col;
      else
        img->wrap_pending = 1;
      return;
    }
    default:
      print_bytes(&ch, 1, 0);
  }
}

uint8_t dac_level(uint32_t colour, int shift) {
  return uint8_t((((colour >> shift) & 0xFF) * 63 + 127) / 255);
}
uint32_t dac_colour(uint8_t r, uint8_t g, uint8_t b) {
  auto level = [](uint8_t v) { return uint32_t(((v & 63) * 255 + 31) / 63); };
  return 0xFF000000u | level(r) << 16 | level(g) << 8 | level(b);
}

Palette* palette_of_screen() {
  const Image* img = dest_image.get();
  return img ? img->palette : nullptr;
}

bool palette_registers(Regs& r) {
  Palette* palette = palette_of_screen();
  switch (low(r.ax)) {
    case 0x00:  // attribute register BL gets the EGA colour BH
      if (palette && low(r.bx) < 16) palette->entry[low(r.bx)] = DefaultPalette64[high(r.bx) & 63];
      return true;
    case 0x01:  // the border is not shown
      return true;
    case 0x02:  // sixteen registers and the border from ES:DX
      for (uint32_t i = 0; palette && i < 16; ++i)
        palette->entry[i] =
            DefaultPalette64[machine_read(seg_linear(r.es, uint16_t(r.dx + i))) & 63];
      return true;
    case 0x07: {  // read attribute register BL into BH: the EGA colour it shows, else 0
      uint8_t value = 0;
      for (uint8_t v = 0; palette && low(r.bx) < 16 && v < 64; ++v)
        if (DefaultPalette64[v] == palette->entry[low(r.bx)]) {
          value = v;
          break;
        }
      set_high(r.bx, value);
      return true;
    }
    case 0x10:  // DAC register BX from DH red, CH green, CL blue
      if (palette && r.bx < 256)
        palette->entry[r.bx] = dac_colour(high(r.dx), high(r.cx), low(r.cx));
      return true;
    case 0x12:  // CX DAC registers from BX on, from the triples at ES:DX
      machine_charge(r.cx);
      for (uint32_t i = 0; palette && i < r.cx && r.bx + i < 256; ++i) {
        const uint32_t at = seg_linear(r.es, uint16_t(r.dx + i * 3));
        palette->entry[r.bx + i] =
            dac_colour(machine_read(at), machine_read(at + 1), machine_read(at + 2));
      }
      return true;
    case 0x15: {  // read DAC register BX into DH, CH, CL
      const uint32_t c = palette && r.bx < 256 ? palette->entry[r.bx] : 0;
      set_high(r.dx, dac_level(c, 16));
      r.cx = uint16_t(dac_level(c, 8) << 8 | dac_level(c, 0));
      return true;
    }
    case 0x17:  // CX DAC registers from BX on, into triples at ES:DX
      machine_charge(r.cx);
      for (uint32_t i = 0; i < r.cx && r.bx + i < 256; ++i) {
        const uint32_t c = palette ? palette->entry[r.bx + i] : 0;
        const uint32_t at = seg_linear(r.es, uint16_t(r.dx + i * 3));
        machine_write(at, dac_level(c, 16));
        machine_write(at + 1, dac_level(c, 8));
        machine_write(at + 2, dac_level(c, 0));
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

bool bios_video(Regs& r) {
  if (error_is_pending()) return true;
  Image* img = dest_image.get();
  if (!img) return false;
  switch (high(r.ax)) {
    case 0x00:
      set_mode(low(r.ax));
      return true;
    case 0x01:  // cursor shape: CH start line (bit 5 hides it), CL end line
      img->cursor_start_line = high(r.cx) & 0x1F;
      img->cursor_end_line = low(r.cx) & 0x1F;
      img->cursor_shown = (high(r.cx) & 0x20) ? 0 : 1;
      return true;
    case 0x02:  // cursor to row DH, column DL (from 0)
      cursor_move(img, high(r.dx) + 1, low(r.dx) + 1);
      return true;
    case 0x03:  // cursor position and shape
      r.dx = uint16_t((img->cursor_row - 1) << 8 | (img->cursor_col - 1));
      r.cx = uint16_t(img->cursor_start_line << 8 | img->cursor_end_line);
      return true;
    case 0x05:  // the page shown and written
      screen_set(0, 0, low(r.ax), low(r.ax), 0, kScreenActiveGiven | kScreenVisibleGiven);
      return true;
    case 0x08:
      r.ax = read_char();
      return true;
    case 0x09:
      write_chars(low(r.ax), r.cx, true, low(r.bx));
      return true;
    case 0x0A:
      write_chars(low(r.ax), r.cx, false, 0);
      return true;
    case 0x0E:
      teletype(low(r.ax));
      return true;
    case 0x0F:  // mode, columns, page
      r.ax = uint16_t(image_text_cols(img) << 8 | bios_mode_of(img));
      set_high(r.bx, uint8_t(active_page));
      return true;
    case 0x10:
      return palette_registers(r);
    case 0x1A:  // display combination: a colour VGA
      if (low(r.ax) != 0) return false;
      set_low(r.ax, 0x1A);
      r.bx = 0x0008;
      return true;
    default:
      return false;
  }
}
