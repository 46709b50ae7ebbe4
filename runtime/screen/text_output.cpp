// Printing at the text cursor of dest_image: control characters, glyphs, wrapping and scrolling.
#include "screen/text_output.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "errors/errors.h"
#include "platform/sleep.h"
#include "screen/cursor_colour.h"
#include "screen/fonts.h"
#include "screen/image.h"
#include "strings/string_store.h"

namespace {

constexpr uint32_t kBellPauseMs = 250;

std::atomic<ConsolePrintHook> console_print{nullptr};

// True when the image stands for the terminal and the console layer took the print.
bool to_console(Image* img, const uint8_t* text, int32_t length, int32_t line_end) {
  if (!img->to_console) return false;
  if (ConsolePrintHook hook = console_print.load(std::memory_order_acquire)) {
    hook(img, text, length, line_end);
  }
  return true;
}

int32_t last_column(const Image* img) {
  return image_text_cols(img);
}

// True when a whole character cell still fits at the cursor column.
bool column_fits(const Image* img) {
  if (img->is_text) return img->cursor_col <= img->width;
  const int32_t w = font_width(img->font);
  return img->width - w >= (img->cursor_col - 1) * w;
}

void text_scroll(Image* img) {
  const int32_t top = std::max<int32_t>(img->print_top, 1);
  const int32_t bottom = std::min<int32_t>(img->print_bottom, img->height);
  if (bottom < top) return;
  auto* cells = img->pixels;
  const size_t row_bytes = size_t(img->width) * 2;
  std::memmove(cells + (top - 1) * row_bytes, cells + top * row_bytes,
               size_t(bottom - top) * row_bytes);
  const uint8_t attribute = text_attribute(img->fg, img->bg);
  uint8_t* last = cells + (bottom - 1) * row_bytes;
  for (size_t i = 0; i < img->width; ++i) {
    last[i * 2] = ' ';
    last[i * 2 + 1] = attribute;
  }
}

// Moves the window's pixel rows up by one glyph height and fills the freed rows with bg; rows a
// small image does not have are left out.
void graphics_scroll(Image* img) {
  const int64_t h = font_height(img->font);
  const int64_t first = (int64_t(img->print_top) - 1) * h;
  const int64_t end = std::min<int64_t>(int64_t(img->print_bottom) * h, img->height);
  if (first < 0 || end <= first) return;
  const size_t row_bytes = size_t(img->width) * img->pixel_bytes;
  const int64_t moved = std::max<int64_t>(0, end - h - first);
  std::memmove(img->pixels + first * row_bytes, img->pixels + (first + h) * row_bytes,
               size_t(moved) * row_bytes);
  uint8_t* fill = img->pixels + (first + moved) * row_bytes;
  const size_t fill_pixels = size_t(end - first - moved) * img->width;
  if (img->pixel_bytes == 1) {
    std::memset(fill, int(img->bg & 0xFF), fill_pixels);
  } else {
    auto* words = reinterpret_cast<uint32_t*>(fill);
    std::fill(words, words + fill_pixels, img->bg);
  }
}

// ---- Outline fonts: glyphs from the font loader; proportional ones count columns in pixels.

const GlyphSource* proportional_source(const Image* img) {
  const GlyphSource* g = img->is_text ? nullptr : font_glyph_source(img->font);
  return g && g->proportional ? g : nullptr;
}

// Prints one glyph of a proportional font at the pen (cursor_col - 1 pixels), starting a new
// line first when it would cross the right edge; true while the line has room after it.
bool proportional_put(Image* img, const GlyphSource* g, int32_t previous, uint8_t code) {
  const int32_t advance = g->advance(g, code);
  int64_t pen = img->cursor_col - 1;
  if (pen > 0 && previous >= 0) pen += g->kerning(g, uint8_t(previous), code);
  if (pen > 0 && pen + advance > img->width) {
    new_line();
    pen = 0;
  }
  g->draw(g, img, code, int32_t(pen), (img->cursor_row - 1) * font_height(img->font));
  // Columns are 16-bit: a line ends where they do.
  const int64_t limit = std::min<int64_t>(img->width, INT16_MAX - 1);
  img->cursor_col = int16_t(std::clamp<int64_t>(pen + advance, 0, limit) + 1);
  return pen + advance < limit;
}

// Draws one glyph pixel by pixel in the print mode; pixels outside the image are skipped.
void glyph_draw(Image* img, uint8_t code) {
  const int32_t font = img->font;
  if (const GlyphSource* g = font_glyph_source(font)) {
    g->draw(g, img, code, (img->cursor_col - 1) * font_width(font),
            (img->cursor_row - 1) * font_height(font));
    return;
  }
  const int32_t height = font_height(font);
  const int32_t scale = font_width(font) / 8;
  const int32_t x0 = (img->cursor_col - 1) * font_width(font);
  const int32_t y0 = (img->cursor_row - 1) * height;
  const uint8_t* rows = font_glyph_rows(font, code);
  for (int32_t r = 0; r < height; ++r) {
    const int32_t y = y0 + r;
    if (y < 0 || y >= img->height) continue;
    for (int32_t k = 0; k < 8 * scale; ++k) {
      const int32_t x = x0 + k;
      if (x < 0 || x >= img->width) continue;
      const bool set = rows[r * 8 + k / scale] != 0;
      switch (img->print_mode) {
        case 1:
          if (set) image_pixel_put(img, x, y, img->fg);
          break;
        case 2:
          if (!set) image_pixel_put(img, x, y, img->bg);
          break;
        default:
          image_pixel_put(img, x, y, set ? img->fg : img->bg);
          break;
      }
    }
  }
}

}  // namespace

void put_char(uint32_t code) {
  Image* img = dest_image.get();
  if (img->is_text) {
    if (img->cursor_row < 1 || img->cursor_row > img->height || img->cursor_col < 1 ||
        img->cursor_col > img->width) {
      return;
    }
    uint8_t* cell =
        img->pixels + (size_t(img->cursor_row - 1) * img->width + (img->cursor_col - 1)) * 2;
    cell[0] = uint8_t(code);
    cell[1] = text_attribute(img->fg, img->bg);
    return;
  }
  glyph_draw(img, uint8_t(code & 0xFF));
}

void new_line() {
  Image* img = dest_image.get();
  if (to_console(img, nullptr, 0, 1)) return;
  ++img->cursor_row;
  img->cursor_col = 1;
  if (img->cursor_row <= img->print_bottom) return;
  if (img->is_text) {
    text_scroll(img);
  } else {
    graphics_scroll(img);
  }
  img->cursor_row = img->print_bottom;
}

void print_bytes(const uint8_t* text, int32_t length, int32_t line_end) {
  if (error_is_pending()) return;
  Image* img = dest_image.get();
  if (length < 0) length = 0;
  if (to_console(img, text, length, line_end)) return;
  if (img->wrap_pending) {
    if (length > 0) {
      img->wrap_pending = 0;
      new_line();
    } else if (line_end) {
      img->wrap_pending = 0;
    }
  }
  bool broke = false;
  const GlyphSource* proportional = proportional_source(img);
  int32_t previous = -1;  // the byte before, for an outline font's kerning
  for (int32_t i = 0; i < length; ++i) {
    const uint8_t ch = text[i];
    broke = false;
    bool again;
    do {
      again = false;
      uint8_t glyph = ch;
      switch (ch) {
        case 7:
          platform_sleep(kBellPauseMs);
          continue;
        case 10:
        case 13:
          new_line();
          continue;
        case 11:
          img->cursor_col = 1;
          img->cursor_row = img->print_top;
          continue;
        case 12:
          clear_screen(0, 0, 0);
          continue;
        case 28:
          if (img->cursor_row >= img->print_bottom && img->cursor_col >= last_column(img)) continue;
          if (++img->cursor_col > last_column(img)) {
            ++img->cursor_row;
            img->cursor_col = 1;
          }
          continue;
        case 29:
          if (img->cursor_col == 1 &&
              (img->cursor_row == img->print_top || img->cursor_row > img->print_bottom)) {
            continue;
          }
          if (--img->cursor_col == 0) {
            --img->cursor_row;
            img->cursor_col = int16_t(last_column(img));
          }
          continue;
        case 30:
          if (img->print_top < img->cursor_row && img->cursor_row <= img->print_bottom) {
            --img->cursor_row;
          }
          continue;
        case 31:
          if (img->print_top <= img->cursor_row && img->cursor_row < img->print_bottom) {
            ++img->cursor_row;
          }
          continue;
        case 9:
          // Spaces up to the next column 8k + 1 (one space where columns are pixels).
          again = (img->cursor_col & 7) != 0 && !proportional;
          glyph = ' ';
          break;
        default:
          break;
      }
      if (proportional) {
        const bool room = proportional_put(img, proportional, previous, glyph);
        previous = glyph;
        if (room) continue;
      } else {
        put_char(glyph);
        ++img->cursor_col;
        if (column_fits(img)) continue;
      }
      // The character filled the last column; a tab ends there.
      again = false;
      if (!line_end && i == length - 1) {
        img->cursor_col = int16_t(last_column(img));
        img->wrap_pending = 1;
      } else {
        new_line();
        broke = true;
      }
    } while (again);
  }
  if (line_end && !broke) new_line();
}

void print_string(const StringDesc* text, int32_t line_end) {
  if (!text) {
    print_bytes(nullptr, 0, line_end);
    return;
  }
  print_bytes(text->text, text->length, line_end);
}

void print_fit_check_length(int32_t length) {
  if (error_is_pending()) return;
  Image* img = dest_image.get();
  // The terminal wraps its own lines.
  if (img->to_console || img->wrap_pending || img->cursor_col == 1) return;
  if (img->is_text) {
    if (int64_t(img->cursor_col) + length - 1 > img->width) new_line();
  } else {
    if (int64_t(img->cursor_col - 1) * font_width(img->font) + 8 * int64_t(length) > img->width) {
      new_line();
    }
  }
}

void print_fit_check(const StringDesc* text) {
  Image* img = dest_image.get();
  const GlyphSource* g = proportional_source(img);
  if (!g || !text || error_is_pending()) {
    print_fit_check_length(text ? text->length : 0);
    return;
  }
  // A proportional font measures the text by its advances.
  if (img->wrap_pending || img->cursor_col == 1) return;
  int64_t width = 0;
  for (int32_t i = 0; i < text->length; ++i) {
    if (i > 0) width += g->kerning(g, text->text[i - 1], text->text[i]);
    width += g->advance(g, text->text[i]);
  }
  if (img->cursor_col - 1 + width > img->width) new_line();
}

void console_print_hook_set(ConsolePrintHook hook) {
  console_print.store(hook, std::memory_order_release);
}
