// Creating images of a mode, their default palettes and fonts, and writing single pixels.
#include <cstdlib>
#include <cstring>

#include "screen/fonts.h"
#include "screen/image.h"
#include "screen/palettes.h"
#include "screen/screen_mode.h"

// Builds Image records for a mode: image_create_over takes a slot and fills the mode's defaults,
// palette, cursor, print window and graphics view without pixels, and image_create then allocates
// and initialises the pixels, destroying the record if that fails. image_destroy frees only what
// the owns bits mark, so an image over borrowed memory leaves that memory alone. image_pixel_put
// writes one pixel, blending 32-bit colours through AlphaTable and BlendTable, and colours_reset
// gives dest_image its mode's default colours.
int32_t image_create_over(uint8_t* memory, int32_t width, int32_t height, int32_t mode) {
  // The 65535 limit matches the 16-bit width and height fields.
  if (width < 1 || height < 1 || width > 65535 || height > 65535) return 0;
  const ScreenMode* m = screen_mode_find(mode);
  if (!m) return 0;
  const int32_t slot = image_slot_take();
  // Slot 0 means the table could not grow; image_slot_take has already raised the error.
  if (slot == 0) return 0;
  Image* img = image_at(slot);
  img->pixels = memory;
  img->width = uint16_t(width);
  img->height = uint16_t(height);
  img->pixel_bytes = 1;
  img->mode = uint16_t(mode);
  img->print_mode = 3;
  img->turn_angle = 0.0;
  img->step_scale = 1.0;
  img->pixel_bits = m->pixel_bits;
  img->fg = m->fg;
  img->bg = m->bg;
  img->font = m->font;
  // Mode 0 is text with two bytes per cell (character, attribute), mode 32 has four bytes per
  // pixel, and every other mode keeps one byte.
  if (mode == 0) {
    img->pixel_bytes = 2;
    img->is_text = 1;
    img->cursor_shown = 0;
    img->cursor_start_line = 4;
    img->cursor_end_line = 4;
  } else if (mode == 32) {
    img->pixel_bytes = 4;
  }
  img->last_draw_colour = img->fg;
  // 32-bit images keep no palette, so palette stays null and key_colour stays 0 from the zeroed
  // record.
  if (mode != 32) {
    img->palette = static_cast<Palette*>(std::calloc(1, sizeof(Palette)));
    if (!img->palette) {
      // Releasing the slot zero-fills the record, dropping the fields set above.
      image_slot_release(slot);
      return 0;
    }
    img->owns |= kOwnsPalette;
    palette_reset(img);
    img->key_colour = -1;
  }
  // Mask of the low pixel_bits bits, e.g. 8 bits gives 0xFF; 32 or more takes the full word
  // instead of shifting by the word width.
  img->colour_mask = img->pixel_bits >= 32 ? 0xFFFFFFFFu : (1u << img->pixel_bits) - 1;
  img->cursor_col = img->cursor_row = img->print_top = 1;
  const int32_t rows = image_text_rows(img);
  // The print window runs from row 1 to one row above the last, and never below row 1; e.g. a
  // 25-row text image gets rows 1 to 24.
  img->print_bottom = int16_t(rows - 1 < 1 ? 1 : rows - 1);
  if (!img->is_text) {
    // The pen starts at the centre, and the clip and world rectangles cover the whole image.
    img->pen_x = float(width) / 2;
    img->pen_y = float(height) / 2;
    img->clip_x2 = width - 1;
    img->clip_y2 = height - 1;
    img->scale_x = img->scale_y = 1.0f;
    img->world_x2 = float(width - 1);
    img->world_y2 = float(height - 1);
  }
  return slot;
}

int32_t image_create(int32_t width, int32_t height, int32_t mode) {
  const int32_t slot = image_create_over(nullptr, width, height, mode);
  if (slot == 0) return 0;
  Image* img = image_at(slot);
  // Computed in size_t so that 65535 by 65535 cannot overflow 32 bits.
  const size_t cells = size_t(width) * size_t(height);
  uint8_t* pixels = nullptr;
  if (mode == 0) {
    // Each text cell gets kBlankCell, low byte (the space) first.
    pixels = static_cast<uint8_t*>(std::malloc(cells * 2));
    if (pixels) {
      for (size_t i = 0; i < cells; ++i) {
        pixels[i * 2] = uint8_t(kBlankCell & 0xFF);
        pixels[i * 2 + 1] = uint8_t(kBlankCell >> 8);
      }
    }
  } else if (mode == 32) {
    // 32-bit pixels need the blend tables, so a failed build leaves pixels null and the image is
    // destroyed below.
    if (blend_tables_build()) pixels = static_cast<uint8_t*>(std::calloc(cells, 4));
  } else {
    pixels = static_cast<uint8_t*>(std::calloc(cells, img->pixel_bytes));
  }
  if (!pixels) {
    // image_destroy rather than a bare release, because the record already owns a palette.
    image_destroy(slot);
    return 0;
  }
  img->pixels = pixels;
  img->owns |= kOwnsPixels;
  return slot;
}

ImageLockHook image_lock_release = nullptr;

void image_destroy(int32_t slot) {
  Image* img = image_at(slot);
  // The memory lock ends before the pixels it covers are freed.
  if (img->lock && image_lock_release) image_lock_release(img->lock);
  if (img->owns & kOwnsPixels) std::free(img->pixels);
  if (img->owns & kOwnsPalette) std::free(img->palette);
  img->pixels = nullptr;
  img->palette = nullptr;
  img->owns = 0;
  image_slot_release(slot);
}

void palette_reset(Image* img) {
  if (!img->palette) return;
  uint32_t* p = img->palette->entry;
  switch (img->mode) {
    case 0:
    case 7:
    case 8:
    case 12:
      std::memcpy(p, DefaultPalette256, 16 * sizeof(uint32_t));
      break;
    case 13:
    case 256:
      std::memcpy(p, DefaultPalette256, 256 * sizeof(uint32_t));
      break;
    case 1:
      p[0] = DefaultPalette256[0];
      p[1] = DefaultPalette256[3];
      p[2] = DefaultPalette256[5];
      p[3] = DefaultPalette256[7];
      break;
    case 2:
    case 11:
      // Black and white with alpha 0, as the monochrome modes always had.
      p[0] = 0;
      p[1] = 0xFFFFFF;
      break;
    case 9: {
      constexpr int kEgaSlots[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
      // Mode 9 takes its 16 entries from chosen slots of the 64-colour default palette.
      for (int i = 0; i < 16; ++i) p[i] = DefaultPalette64[kEgaSlots[i]];
      break;
    }
    case 10:
      // Display colours (PseudoColourTable indices) of attributes 0-3.
      p[4] = 0;
      p[5] = 4;
      p[6] = 6;
      p[7] = 8;
      break;
    default:
      break;
  }
}

int32_t image_text_rows(const Image* img) {
  if (img->is_text) return img->height;
  const int32_t h = font_height(img->font);
  // A font height of 0 gives 0 rows instead of a division by zero; e.g. a 480-pixel-high image
  // with font 16 gives 30 rows.
  return h > 0 ? img->height / h : 0;
}

int32_t image_text_cols(const Image* img) {
  if (img->is_text) return img->width;
  const int32_t w = font_width(img->font);
  return w > 0 ? img->width / w : 0;
}

int32_t font_apply(int32_t font, Image* img) {
  img->font = font;
  img->cursor_col = img->cursor_row = img->print_top = 1;
  // Mode 0 counts rows directly in height; other modes divide by the new font's height.
  const int32_t rows = img->mode == 0 ? img->height : image_text_rows(img);
  img->print_bottom = int16_t(rows - 1 < 1 ? 1 : rows - 1);
  return 1;
}

void image_pixel_put(Image* img, int32_t x, int32_t y, uint32_t colour) {
  // Offset in elements, not bytes; each path below scales it by its own element type.
  const size_t o = size_t(x) + size_t(y) * img->width;
  if (img->pixel_bytes == 1) {
    img->pixels[o] = uint8_t(colour & img->colour_mask);
    return;
  }
  auto* word = reinterpret_cast<uint32_t*>(img->pixels) + o;
  const uint32_t a = colour >> 24;
  if (img->blend_off || a == 255) {
    *word = colour;
    return;
  }
  // Alpha 0 leaves the pixel unchanged.
  if (a == 0) return;
  const uint32_t old = *word;
  const uint32_t old_alpha = old >> 24;
  // Near-half alpha averages the channels directly: masking with 0xFEFEFE drops each channel's low
  // bit, so a sum cannot carry into the next channel; e.g. red 0x10 and 0x30 give 0x20.
  if (a == 127 || a == 128) {
    const uint32_t mixed = ((old & 0xFEFEFE) + (colour & 0xFEFEFE)) >> 1;
    *word = uint32_t(AlphaTable[a * 256 + old_alpha]) << 24 | mixed;
    return;
  }
  // BlendTable holds one 256 by 256 table per alpha value, indexed by source then destination
  // channel; the loop blends the channels at shifts 0, 8 and 16.
  const uint8_t* blend = BlendTable + size_t(a) * 65536;
  uint32_t out = uint32_t(AlphaTable[old_alpha * 256 + a]) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t s = (colour >> shift) & 0xFF;
    const uint32_t d = (old >> shift) & 0xFF;
    out |= uint32_t(blend[s * 256 + d]) << shift;
  }
  *word = out;
}

void pixel_put(int32_t x, int32_t y, uint32_t colour) {
  image_pixel_put(dest_image.get(), x, y, colour);
}

void colours_reset() {
  Image* img = dest_image.get();
  // Every mode starts at 15 on 0, and the switch overrides only the modes that differ; 32-bit
  // images get opaque white on opaque black.
  img->fg = 15;
  img->bg = 0;
  switch (img->mode) {
    case 0:
      img->fg = 7;
      break;
    case 1:
    case 10:
      img->fg = 3;
      break;
    case 2:
    case 11:
      img->fg = 1;
      break;
    case 32:
      img->fg = 0xFFFFFFFF;
      img->bg = 0xFF000000;
      break;
    default:
      break;
  }
  img->last_draw_colour = img->fg;
}
