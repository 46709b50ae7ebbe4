// Colours by screen mode, clearing, cursor placement and the print window of dest_image.
#include "screen/cursor_colour.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/conv_memory.h"
#include "errors/errors.h"
#include "screen/fonts.h"
#include "screen/image.h"
#include "screen/image_handles.h"
#include "screen/palettes.h"

namespace {

// Error code raised for each rejected argument in this file.
constexpr int32_t kIllegalCall = 5;

// Limits of one mode's colour arguments; a limit of UINT32_MAX accepts anything.
struct ColourLimits {
  bool border_allowed;
  uint32_t fg_max;
  uint32_t bg_max;
};

// Fills the argument limits for a screen mode, and returns false for a mode not listed, which
// colour_set then rejects. Only mode 0 accepts a border. For example, mode 10 allows foreground 0
// to 3 and background 0 to 8.
bool colour_limits(uint16_t mode, ColourLimits* limits) {
  constexpr uint32_t kAny = UINT32_MAX;
  switch (mode) {
    case 32:
      *limits = {false, kAny, kAny};
      return true;
    case 256:
    case 13:
      *limits = {false, 255, 255};
      return true;
    case 12:
    case 8:
    case 7:
      *limits = {false, 15, 15};
      return true;
    case 11:
      *limits = {false, 1, 1};
      return true;
    case 10:
      *limits = {false, 3, 8};
      return true;
    case 9:
      *limits = {false, 15, 63};
      return true;
    case 2:
      *limits = {false, 1, 15};
      return true;
    case 1:
      *limits = {false, 15, kAny};
      return true;
    case 0:
      *limits = {true, 31, 15};
      return true;
    default:
      return false;
  }
}

// Every page of the screen that img belongs to, or img alone when it is not a page.
template <typename F>
void for_each_page_of(Image* img, F f) {
  // An image without kOwnsScreenPage is handled alone. Otherwise each non-empty PageTable slot is
  // resolved through image_at, so img itself is reached only through the table.
  if (!(img->owns & kOwnsScreenPage)) {
    f(img);
    return;
  }
  for (uint32_t page = 0; page < page_table_length; ++page) {
    if (PageTable[page]) f(image_at(PageTable[page]));
  }
}

// Rows are 1-based and clamped to 1..height, and each cell is two bytes: a space, then an
// attribute. For example, fill 1 with fg 20 gives 0x10 | 0x80 | 4 = 0x94.
void text_rows_fill(Image* img, int32_t first, int32_t last, uint32_t fill) {
  first = std::max(first, 1);
  last = std::min<int32_t>(last, img->height);
  const uint8_t attribute =
      uint8_t(((fill & 7) << 4) | ((img->fg >= 16 && img->fg <= 31) ? 0x80 : 0) | (img->fg & 15));
  for (int32_t row = first; row <= last; ++row) {
    uint8_t* cell = img->pixels + size_t(row - 1) * img->width * 2;
    for (size_t i = 0; i < img->width; ++i) {
      cell[i * 2] = ' ';
      cell[i * 2 + 1] = attribute;
    }
  }
}

// Fills the pixel rectangle (inclusive, already inside the image) without blending.
void pixels_fill(Image* img, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill) {
  for (int32_t y = y1; y <= y2; ++y) {
    const size_t o = size_t(y) * img->width + x1;
    const size_t n = size_t(x2 - x1 + 1);
    // One-byte pixels take the low byte of fill; wider pixels are written as 32-bit words.
    if (img->pixel_bytes == 1) {
      std::memset(img->pixels + o, int(fill & 0xFF), n);
    } else {
      auto* words = reinterpret_cast<uint32_t*>(img->pixels) + o;
      std::fill(words, words + n, fill);
    }
  }
}

void pixels_fill_all(Image* img, uint32_t fill) {
  pixels_fill(img, 0, 0, img->width - 1, img->height - 1, fill);
}

// The world rectangle in pixels, clamped to the view rectangle.
void view_box_fill(Image* img, uint32_t fill) {
  // In coord_mode 2 a world value is scaled and shifted, otherwise used as is; it is then rounded
  // and the view origin added. For example, v 10, scale 2, shift 5 and origin 3 give 28. The int64
  // result keeps far-off coordinates from wrapping before the clamp.
  auto map = [img](float v, float scale, float shift, int32_t origin) {
    const double scaled = img->coord_mode == 2 ? double(v) * scale + shift : double(v);
    return int64_t(std::llround(scaled)) + origin;
  };
  int64_t x1 = map(img->world_x1, img->scale_x, img->shift_x, img->view_origin_x);
  int64_t x2 = map(img->world_x2, img->scale_x, img->shift_x, img->view_origin_x);
  int64_t y1 = map(img->world_y1, img->scale_y, img->shift_y, img->view_origin_y);
  int64_t y2 = map(img->world_y2, img->scale_y, img->shift_y, img->view_origin_y);
  // World corners can come in either order, so the mapped ones are sorted.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // The view rectangle itself is kept inside the image.
  const int64_t cx1 = std::max<int64_t>(img->clip_x1, 0);
  const int64_t cy1 = std::max<int64_t>(img->clip_y1, 0);
  const int64_t cx2 = std::min<int64_t>(img->clip_x2, img->width - 1);
  const int64_t cy2 = std::min<int64_t>(img->clip_y2, img->height - 1);
  // Nothing is filled when the box lies wholly outside the clipped view.
  if (x2 < cx1 || x1 > cx2 || y2 < cy1 || y1 > cy2) return;
  pixels_fill(img, int32_t(std::max(x1, cx1)), int32_t(std::max(y1, cy1)),
              int32_t(std::min(x2, cx2)), int32_t(std::min(y2, cy2)), fill);
}

// In coord_mode 2 the half-size of the view is turned back into world units. For example, a
// 320-wide view with scale_x 2 and shift_x 10 gives pen_x 320 / 2 / 2 + 10 = 90. Otherwise the pen
// gets half the pixel size.
void pen_to_view_middle(Image* img) {
  const float w = float(img->clip_x2 - img->clip_x1 + 1);
  const float h = float(img->clip_y2 - img->clip_y1 + 1);
  if (img->coord_mode == 2) {
    img->pen_x = w / img->scale_x / 2 + img->shift_x;
    img->pen_y = h / img->scale_y / 2 + img->shift_y;
  } else {
    img->pen_x = w / 2;
    img->pen_y = h / 2;
  }
}

}  // namespace

// Does nothing when no argument is given. Any argument outside the mode's limits raises the error
// before anything is stored. Otherwise each given colour goes where its mode keeps it, in fg or bg
// or in a palette entry. The third argument is never stored; a given border only passes the check
// in mode 0.
void colour_set(uint32_t fg, uint32_t bg, int32_t, int32_t flags) {
  if (error_is_pending()) return;
  const bool fg_given = flags & kColourFgGiven;
  const bool bg_given = flags & kColourBgGiven;
  const bool border_given = flags & kColourBorderGiven;
  if (!fg_given && !bg_given && !border_given) return;
  Image* img = dest_image.get();
  ColourLimits limits;
  if (!colour_limits(img->mode, &limits) || (border_given && !limits.border_allowed) ||
      (fg_given && fg > limits.fg_max) || (bg_given && bg > limits.bg_max)) {
    raise_error(kIllegalCall);
    return;
  }
  // Modes 10, 9, 8, 7, 2 and 1 write through this pointer.
  uint32_t* palette = img->palette ? img->palette->entry : nullptr;
  switch (img->mode) {
    case 32:
    case 256:
    case 13:
    case 12:
    case 11:
      if (fg_given) img->fg = fg;
      if (bg_given) img->bg = bg;
      break;
    case 10:
      if (fg_given) img->fg = fg;
      // The background value goes into palette entry 4 as it is, without a lookup in a default
      // palette.
      if (bg_given) palette[4] = bg;
      break;
    case 9:
      if (fg_given) img->fg = fg;
      // The background is looked up in DefaultPalette64 and becomes palette entry 0.
      if (bg_given) palette[0] = DefaultPalette64[bg];
      break;
    case 8:
    case 7:
    case 2:
      if (fg_given) img->fg = fg;
      if (bg_given) palette[0] = DefaultPalette256[bg];
      break;
    case 1:
      // The first argument is the screen background, the second picks one of two palettes.
      if (fg_given) palette[0] = DefaultPalette256[fg];
      if (bg_given) {
        // An odd second argument sets palette slots 1 to 3 to default entries 3, 5 and 7; an even
        // one sets them to 2, 4 and 6.
        const int first = (bg & 1) ? 3 : 2;
        for (int i = 0; i < 3; ++i) palette[1 + i] = DefaultPalette256[first + 2 * i];
      }
      break;
    case 0:
      if (fg_given) img->fg = fg;
      // Only the low three bits are kept, so a background of 9 is stored as 1.
      if (bg_given) img->bg = bg & 7;
      break;
    default:
      break;
  }
}

// Without a colour argument the fill is the background. A given colour above colour_mask is
// rejected, except on images with 4-byte pixels, and kind must be 0 to 2. Only after both checks
// pass do the cursor, turn angle and step scale reset.
void clear_screen(int32_t kind, uint32_t fill, int32_t flags) {
  if (error_is_pending()) return;
  Image* img = dest_image.get();
  const bool kind_given = flags & kClearKindGiven;
  if (!(flags & kClearColourGiven)) {
    fill = img->bg;
  } else if (img->pixel_bytes != 4 && fill > img->colour_mask) {
    raise_error(kIllegalCall);
    return;
  }
  if (kind_given && (kind < 0 || kind > 2)) {
    raise_error(kIllegalCall);
    return;
  }
  img->cursor_row = img->print_top;
  img->cursor_col = 1;
  img->turn_angle = 0.0;
  img->step_scale = 1.0;
  // -1 stands for no kind given.
  const int32_t k = kind_given ? kind : -1;
  if (img->is_text) {
    // Without a kind, a text page clears the print window and the bottom row. Kind 1 clears
    // nothing on a text page.
    if (k == -1) {
      text_rows_fill(img, img->print_top, img->print_bottom, fill);
      text_rows_fill(img, img->height, img->height, fill);
    } else if (k == 0) {
      text_rows_fill(img, 1, img->height, fill);
    } else if (k == 2) {
      text_rows_fill(img, img->print_top, img->print_bottom, fill);
    }
    return;
  }
  // Kind 2 clears the pixel rows under the print window, one font height per text row. For
  // example, rows 3 to 5 with an 8-pixel font fill y 16 to 39.
  if (k == 2) {
    const int64_t h = font_height(img->font);
    const int64_t first = std::max<int64_t>((int64_t(img->print_top) - 1) * h, 0);
    const int64_t last = std::min<int64_t>(int64_t(img->print_bottom) * h, img->height) - 1;
    if (first <= last) pixels_fill(img, 0, int32_t(first), img->width - 1, int32_t(last), fill);
    return;
  }
  // Kind 0, or any clear in coord_mode 0, fills the whole image; kind 1 or no kind otherwise fills
  // only the view box. Both then move the pen to the view's middle.
  if (k == 0 || img->coord_mode == 0) {
    pixels_fill_all(img, fill);
  } else {
    view_box_fill(img, fill);
  }
  pen_to_view_middle(img);
}

// The row must be at least print_top. A row below print_bottom is accepted only if it is the last
// text row, or once by growing the screen while tall_text_auto is set.
void cursor_place(int32_t row, int32_t col, int32_t shown, int32_t start_line, int32_t end_line,
                  int32_t flags) {
  if (error_is_pending()) return;
  const bool row_given = flags & kCursorRowGiven;
  const bool col_given = flags & kCursorColGiven;
  const bool shown_given = flags & kCursorShownGiven;
  const bool start_given = flags & kCursorStartGiven;
  const bool end_given = flags & kCursorEndGiven;
  Image* img = dest_image.get();
  const int32_t rows = image_text_rows(img);
  const int32_t cols = image_text_cols(img);
  if (row_given) {
    if (row < img->print_top) {
      raise_error(kIllegalCall);
      return;
    }
    if (row != rows && row > img->print_bottom) {
      if (tall_text_auto == 0) {
        raise_error(kIllegalCall);
        return;
      }
      // The start-up text screen grows to 80x50 once, keeping what it showed.
      tall_text_auto = 0;
      if (row > 50 || (col_given && (col < 1 || col > cols))) {
        raise_error(kIllegalCall);
        return;
      }
      // The bytes at kTextPages and the colours fg and bg are copied out before text_size_set and
      // written back after it. img is then read again from dest_image.
      constexpr size_t kShownBytes = 4000;
      uint8_t saved[kShownBytes];
      std::memcpy(saved, ConvMemory + kTextPages, kShownBytes);
      const uint32_t fg = img->fg, bg = img->bg;
      text_size_set(0, 80, 50, kTextColsGiven | kTextRowsGiven);
      std::memcpy(ConvMemory + kTextPages, saved, kShownBytes);
      img = dest_image.get();
      img->fg = fg;
      img->bg = bg;
    }
  }
  // These checks come after any growth, so an argument rejected here leaves the grown screen in
  // place.
  if ((col_given && (col < 1 || col > cols)) || (shown_given && (shown < 0 || shown > 1)) ||
      (start_given && (start_line < 0 || start_line > 31)) ||
      (end_given && (end_line < 0 || end_line > 31))) {
    raise_error(kIllegalCall);
    return;
  }
  if (row_given) {
    img->cursor_row = int16_t(row);
    img->wrap_pending = 0;
  }
  if (col_given) {
    img->cursor_col = int16_t(col);
    img->wrap_pending = 0;
  }
  // A given row or column clears a pending wrap; with neither given, a pending wrap is set to 2.
  if (!row_given && !col_given && img->wrap_pending) img->wrap_pending = 2;
  if (shown_given) {
    const uint8_t value = shown != 0;
    // Visibility and scan lines are copied to every page of the screen, so all pages share one
    // cursor shape.
    for_each_page_of(img, [value](Image* page) { page->cursor_shown = value; });
  }
  if (start_given) img->cursor_start_line = uint8_t(start_line);
  if (end_given) img->cursor_end_line = uint8_t(end_line);
  if (start_given || end_given) {
    const uint8_t first = img->cursor_start_line, last = img->cursor_end_line;
    for_each_page_of(img, [first, last](Image* page) {
      page->cursor_start_line = first;
      page->cursor_end_line = last;
    });
  }
}

// With a wrap pending the next row is reported, held at print_bottom. For example, cursor_row 10
// gives 11, or 10 when print_bottom is 10.
int32_t cursor_row_get() {
  const Image* img = dest_image.get();
  if (img->wrap_pending) {
    return img->cursor_row < img->print_bottom ? img->cursor_row + 1 : img->print_bottom;
  }
  return img->cursor_row;
}

int32_t cursor_col_get() {
  const Image* img = dest_image.get();
  // A pending wrap reports column 1.
  return img->wrap_pending ? 1 : img->cursor_col;
}

// Given bounds must satisfy 1 <= top <= bottom <= rows; without them the whole text height becomes
// the window. Either way the cursor moves to the window's first row and column 1, and a pending
// wrap is dropped.
void print_window_set(int32_t top, int32_t bottom, int32_t given) {
  if (error_is_pending()) return;
  Image* img = dest_image.get();
  const int32_t rows = image_text_rows(img);
  if (given) {
    if (!(1 <= top && top <= bottom && bottom <= rows)) {
      raise_error(kIllegalCall);
      return;
    }
    img->print_top = int16_t(top);
    img->print_bottom = int16_t(bottom);
    img->cursor_row = int16_t(top);
  } else {
    img->print_top = 1;
    img->print_bottom = int16_t(rows);
    img->cursor_row = 1;
  }
  img->cursor_col = 1;
  img->wrap_pending = 0;
}
