// Writing and reading the screen block. The block comes from a file anyone could have written,
// so the reader checks every size, page number and record field before the screen uses it.
#include "screen/screen_state.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/conv_memory.h"
#include "errors/errors.h"
#include "screen/fonts.h"
#include "screen/image.h"
#include "screen/image_handles.h"
#include "screen/screen_mode.h"

namespace {

// Limits of what a block may ask for: page numbers, a text screen's sides, and the pixel memory
// of the image a graphics screen is made of.
constexpr int32_t kMaxPage = 1023;
// 256 MiB; for example, 8192 × 8192 at 4 bytes per pixel is exactly the limit.
constexpr int32_t kMaxTextSide = 1024;
constexpr int64_t kMaxImageBytes = int64_t(256) << 20;

// Error numbers raised by this file.
constexpr int32_t kErrTruncated = 62;
constexpr int32_t kErrBadValue = 5;

// Every multi-byte field is little-endian, whatever the host's byte order.
void put16(uint8_t* r, int at, uint32_t v) {
  r[at] = uint8_t(v);
  r[at + 1] = uint8_t(v >> 8);
}
void put32(uint8_t* r, int at, uint32_t v) {
  for (int k = 0; k < 4; ++k) r[at + k] = uint8_t(v >> (8 * k));
}
void put64(uint8_t* r, int at, uint64_t v) {
  for (int k = 0; k < 8; ++k) r[at + k] = uint8_t(v >> (8 * k));
}
// Floats and doubles are stored as their raw bits, so infinities and NaNs survive writing and are
// rejected only on loading.
void put_float(uint8_t* r, int at, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  put32(r, at, v);
}
void put_double(uint8_t* r, int at, double d) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  put64(r, at, v);
}

uint32_t get16(const uint8_t* r, int at) {
  return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8;
}
uint32_t get32(const uint8_t* r, int at) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= uint32_t(r[at + k]) << (8 * k);
  return v;
}
uint64_t get64(const uint8_t* r, int at) {
  uint64_t v = 0;
  for (int k = 0; k < 8; ++k) v |= uint64_t(r[at + k]) << (8 * k);
  return v;
}
float get_float(const uint8_t* r, int at) {
  const uint32_t v = get32(r, at);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
double get_double(const uint8_t* r, int at) {
  const uint64_t v = get64(r, at);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

bool finite_all(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

int64_t pixel_bytes_of(const Image* image) {
  return int64_t(image->width) * image->height * image->pixel_bytes;
}

// count must not be negative.
void write_bytes(std::vector<uint8_t>& out, const void* bytes, int64_t count) {
  const auto* from = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), from, from + count);
}

void write_value(std::vector<uint8_t>& out, int32_t v) {
  uint8_t bytes[4];
  put32(bytes, 0, uint32_t(v));
  write_bytes(out, bytes, 4);
}

// A page entry is its tag, its page number, the raw pixels (width × height × pixel_bytes) and then
// the fixed-size record.
void write_page(std::vector<uint8_t>& out, int32_t page, const Image* image) {
  write_value(out, kScreenTagPage);
  write_value(out, page);
  write_bytes(out, image->pixels, pixel_bytes_of(image));
  uint8_t record[kImageRecordBytes];
  image_record_store(*image, record);
  write_bytes(out, record, kImageRecordBytes);
}

// Reads a block with every transfer checked for a short read.
class BlockReader {
 public:
  // Keeps a reference, so the BlockInput must outlive the reader.
  explicit BlockReader(BlockInput& in) : in_(in) {}

  // Reads 4 little-endian bytes as a signed value; false after a short read, with error 62 raised.
  bool value(int32_t* v) {
    uint8_t bytes[4];
    if (!bytes_into(bytes, 4)) return false;
    *v = int32_t(get32(bytes, 0));
    return true;
  }

  bool bytes_into(void* memory, int64_t count) { return block_input_bytes(in_, memory, count); }

  int64_t remaining() const { return in_.size - in_.at; }

  // Raises 62 and returns false, so a caller can write "return in.truncated();".
  bool truncated() {
    raise_error(kErrTruncated);
    return false;
  }

 private:
  BlockInput& in_;
};

bool bad_value() {
  raise_error(kErrBadValue);
  return false;
}

// Pages 0-1023 are accepted.
bool page_number_ok(int32_t page) {
  return page >= 0 && page <= kMaxPage;
}

// The page's pixels and record; the page becomes the destination on the way.
bool read_page(BlockReader& in) {
  int32_t page;
  if (!in.value(&page)) return false;
  if (!page_number_ok(page)) return bad_value();
  // Selecting the page creates it in page 0's shape, so the pixel count comes from the current
  // screen, not from the block.
  screen_set(0, 0, page, 0, 0, kScreenActiveGiven | kScreenVisibleGiven);
  if (error_is_pending()) return false;
  Image* image = dest_image.get();
  const int64_t bytes = pixel_bytes_of(image);
  // Checked up front so that a block too short for both the pixels and the record leaves the
  // page's pixels untouched.
  if (bytes + kImageRecordBytes > in.remaining()) return in.truncated();
  if (!in.bytes_into(image->pixels, bytes)) return false;
  uint8_t record[kImageRecordBytes];
  if (!in.bytes_into(record, kImageRecordBytes)) return false;
  // A record that fails its checks raises 5 after the pixels have already been replaced.
  if (!image_record_load(record, image)) return bad_value();
  return true;
}

// Parts must come in order: mode part, font, pages, page choice, palette, end. Each optional part
// is recognised by its tag, so a tag out of order ends with error 5 at the end check.
void restore(BlockInput& input) {
  BlockReader in(input);
  int32_t v;
  if (!in.value(&v)) return;
  if (v == kScreenTagLegacyMode) {
    int32_t mode;
    if (!in.value(&mode)) return;
    // Mode 0 leaves the current screen in place; a text-size tag then reshapes it.
    if (mode < 0 || mode > 13 || !screen_mode_find(mode)) {
      bad_value();
      return;
    }
    if (mode != 0) screen_set(mode, 0, 0, 0, 0, kScreenModeGiven);
    if (!in.value(&v)) return;
    if (v == kScreenTagTextSize) {
      int32_t cols, rows;
      if (!in.value(&cols) || !in.value(&rows)) return;
      // Each side must be 1-1024.
      if (cols < 1 || rows < 1 || cols > kMaxTextSide || rows > kMaxTextSide) {
        bad_value();
        return;
      }
      text_size_set(0, cols, rows, kTextColsGiven | kTextRowsGiven);
      if (!in.value(&v)) return;
    }
  } else if (v == kScreenTagImage) {
    int32_t mode, width, height;
    if (!in.value(&mode) || !in.value(&width) || !in.value(&height)) return;
    const ScreenMode* m = screen_mode_find(mode);
    // 2 bytes per pixel for text, 4 for 32-bit and 1 otherwise; the size is checked against
    // kMaxImageBytes before anything is allocated.
    const int64_t bytes_per_pixel = m && m->is_text ? 2 : m && m->pixel_bits == 32 ? 4 : 1;
    if (!m || width < 1 || height < 1 || width > 65535 || height > 65535 ||
        int64_t(width) * height * bytes_per_pixel > kMaxImageBytes) {
      bad_value();
      return;
    }
    const int32_t handle = image_new(width, height, mode, 1);
    if (error_is_pending()) return;
    if (handle >= -1) return raise_error(7);
    // The new image becomes the screen through its negative handle.
    screen_set(handle, 0, 0, 0, 0, kScreenModeGiven);
    if (!in.value(&v)) return;
  }
  if (v == kScreenTagFont) {
    int32_t font;
    if (!in.value(&font)) return;
    font_set(font, 0, 0);
    if (!in.value(&v)) return;
  }
  // Any number of page entries may follow, each read in full before the next tag.
  while (v == kScreenTagPage) {
    if (!read_page(in) || !in.value(&v)) return;
  }
  if (v == kScreenTagPageChoice) {
    int32_t active, visible;
    if (!in.value(&active) || !in.value(&visible)) return;
    if (!page_number_ok(active) || !page_number_ok(visible)) {
      bad_value();
      return;
    }
    // Choosing the pages resets the destination's colours and print window, which the page
    // records have just brought back: the page that ends up the destination keeps its record.
    const int32_t chosen = page_slot(active);
    // Copies the whole Image before selecting the pages; it is written back only when that page is
    // still the destination afterwards.
    const Image kept = chosen ? *image_at(chosen) : Image{};
    screen_set(0, 0, active, visible, 0, kScreenActiveGiven | kScreenVisibleGiven);
    if (chosen && dest_image.slot_get() == chosen) *image_at(chosen) = kept;
    if (!in.value(&v)) return;
  }
  if (v == kScreenTagPalette) {
    uint8_t colours[256 * 4];
    if (!in.bytes_into(colours, sizeof colours)) return;
    // All 256 entries are written through palette_put, in order.
    for (int k = 0; k < 256; ++k) palette_put(k, get32(colours, 4 * k), 0, 1);
    if (!in.value(&v)) return;
  }
  // Anything other than the end tag here raises 5. Bytes after the end tag are not read.
  if (v != kScreenTagEnd) bad_value();
}

}  // namespace

// Nothing is read while an error is pending. A count beyond what remains raises 62 and leaves the
// position where it was. A count of 0 succeeds without copying.
bool block_input_bytes(BlockInput& in, void* memory, int64_t count) {
  if (error_is_pending()) return false;
  if (count > in.size - in.at) {
    raise_error(kErrTruncated);
    return false;
  }
  if (count > 0) std::memcpy(memory, in.data + in.at, size_t(count));
  in.at += count;
  return true;
}

// Fixed offsets, little-endian, with every byte not written left zero, e.g. 0-7 and 19. Negative
// 16-bit fields are stored as their two's-complement bits.
void image_record_store(const Image& im, uint8_t* r) {
  std::memset(r, 0, kImageRecordBytes);
  put64(r, 8, im.lock_id);
  r[16] = im.in_use;
  r[17] = im.is_text;
  r[18] = im.to_console;
  put16(r, 20, im.width);
  put16(r, 22, im.height);
  r[24] = im.pixel_bytes;
  r[25] = im.pixel_bits;
  put32(r, 28, im.colour_mask);
  put16(r, 32, im.mode);
  put32(r, 36, im.fg);
  put32(r, 40, im.bg);
  put32(r, 44, im.last_draw_colour);
  put32(r, 48, uint32_t(im.font));
  put16(r, 52, uint16_t(im.print_top));
  put16(r, 54, uint16_t(im.print_bottom));
  put16(r, 56, uint16_t(im.cursor_col));
  put16(r, 58, uint16_t(im.cursor_row));
  r[60] = im.cursor_shown;
  r[61] = im.cursor_start_line;
  r[62] = im.cursor_end_line;
  put32(r, 68, im.owns);
  put32(r, 76, uint32_t(im.key_colour));
  r[80] = im.blend_off;
  r[81] = im.wrap_pending;
  r[82] = im.print_mode;
  put32(r, 84, uint32_t(im.clip_x1));
  put32(r, 88, uint32_t(im.clip_y1));
  put32(r, 92, uint32_t(im.clip_x2));
  put32(r, 96, uint32_t(im.clip_y2));
  put32(r, 100, uint32_t(im.view_origin_x));
  put32(r, 104, uint32_t(im.view_origin_y));
  put_float(r, 108, im.pen_x);
  put_float(r, 112, im.pen_y);
  r[116] = im.coord_mode;
  put_float(r, 120, im.scale_x);
  put_float(r, 124, im.scale_y);
  put_float(r, 128, im.shift_x);
  put_float(r, 132, im.shift_y);
  put_float(r, 136, im.world_x1);
  put_float(r, 140, im.world_y1);
  put_float(r, 144, im.world_x2);
  put_float(r, 148, im.world_y2);
  put_double(r, 152, im.turn_angle);
  put_double(r, 160, im.step_scale);
}

// Every shape field must match the page exactly, or the record is refused.
bool image_record_load(const uint8_t* r, Image* page) {
  // The page's own memory, palette, lock and ownership stay: those of another process mean
  // nothing here. Its shape must be the shape stored, or the pixels just read would not fit.
  if (r[17] != page->is_text || get16(r, 20) != page->width || get16(r, 22) != page->height ||
      r[24] != page->pixel_bytes || r[25] != page->pixel_bits ||
      get32(r, 28) != page->colour_mask || get16(r, 32) != page->mode) {
    return false;
  }
  // Works on a copy and commits only at the end, so a refused record leaves the page's state
  // unchanged.
  Image im = *page;
  im.fg = get32(r, 36);
  im.bg = get32(r, 40);
  im.last_draw_colour = get32(r, 44);
  const int32_t font = int32_t(get32(r, 48));
  // A font number outside the slot range keeps the page's own font; one inside must name an
  // existing font.
  if (font >= 0 && font < kFontSlots) {
    if (!font_exists(font)) return false;
    im.font = font;
  }
  im.print_top = int16_t(get16(r, 52));
  im.print_bottom = int16_t(get16(r, 54));
  im.cursor_col = int16_t(get16(r, 56));
  im.cursor_row = int16_t(get16(r, 58));
  const int32_t rows = image_text_rows(&im);
  const int32_t cols = image_text_cols(&im);
  // Both the window and the cursor must lie inside the text grid: 1 ≤ top ≤ bottom ≤ rows, with
  // the cursor at row 1..rows and column 1..cols.
  if (im.print_top < 1 || im.print_top > im.print_bottom || im.print_bottom > rows ||
      im.cursor_row < 1 || im.cursor_row > rows || im.cursor_col < 1 || im.cursor_col > cols) {
    return false;
  }
  im.cursor_shown = r[60];
  im.cursor_start_line = r[61];
  im.cursor_end_line = r[62];
  // Cursor lines must be 0-31.
  if (im.cursor_start_line > 31 || im.cursor_end_line > 31) return false;
  im.key_colour = int32_t(get32(r, 76));
  im.blend_off = r[80];
  im.wrap_pending = r[81];
  im.print_mode = r[82];
  if (im.blend_off > 1 || im.wrap_pending > 2 || im.print_mode < 1 || im.print_mode > 3) {
    return false;
  }
  im.clip_x1 = int32_t(get32(r, 84));
  im.clip_y1 = int32_t(get32(r, 88));
  im.clip_x2 = int32_t(get32(r, 92));
  im.clip_y2 = int32_t(get32(r, 96));
  // The clip rectangle must lie inside the image, with x1 ≤ x2 and y1 ≤ y2.
  if (im.clip_x1 < 0 || im.clip_x1 > im.clip_x2 || im.clip_x2 >= im.width || im.clip_y1 < 0 ||
      im.clip_y1 > im.clip_y2 || im.clip_y2 >= im.height) {
    return false;
  }
  im.view_origin_x = int32_t(get32(r, 100));
  im.view_origin_y = int32_t(get32(r, 104));
  im.pen_x = get_float(r, 108);
  im.pen_y = get_float(r, 112);
  im.coord_mode = r[116];
  im.scale_x = get_float(r, 120);
  im.scale_y = get_float(r, 124);
  im.shift_x = get_float(r, 128);
  im.shift_y = get_float(r, 132);
  im.world_x1 = get_float(r, 136);
  im.world_y1 = get_float(r, 140);
  im.world_x2 = get_float(r, 144);
  im.world_y2 = get_float(r, 148);
  im.turn_angle = get_double(r, 152);
  im.step_scale = get_double(r, 160);
  // coord_mode must be 0-2, and every float and double must be finite.
  if (im.coord_mode > 2 ||
      !finite_all({im.pen_x, im.pen_y, im.scale_x, im.scale_y, im.shift_x, im.shift_y, im.world_x1,
                   im.world_y1, im.world_x2, im.world_y2, im.turn_angle, im.step_scale})) {
    return false;
  }
  *page = im;
  return true;
}

void save_screen_state(std::vector<uint8_t>& out) {
  if (error_is_pending()) return;
  const int32_t page0_slot = page_slot(0);
  if (page0_slot == 0) return raise_error(kErrBadValue);
  const Image* p = image_at(page0_slot);
  // A page 0 in ConvMemory is one screen_build placed there (text or mode 13), so the mode alone
  // can rebuild it; any other page 0 is saved as an image with its size.
  const bool in_conv_memory = p->pixels >= ConvMemory && p->pixels < ConvMemory + kConvMemorySize;
  if (in_conv_memory) {
    write_value(out, kScreenTagLegacyMode);
    write_value(out, p->mode);
    if (p->is_text) {
      write_value(out, kScreenTagTextSize);
      write_value(out, p->width);
      write_value(out, p->height);
    }
  } else {
    write_value(out, kScreenTagImage);
    write_value(out, p->mode);
    write_value(out, p->width);
    write_value(out, p->height);
  }
  // A font number outside the slot range is not written, so reading keeps the screen's font.
  if (p->font >= 0 && p->font < kFontSlots) {
    write_value(out, kScreenTagFont);
    write_value(out, p->font);
  }

  const int32_t dest_slot = dest_image.slot_get();
  const int32_t visible_slot = visible_image.slot_get();
  int32_t dest_page = -1;
  int32_t visible_page = -1;
  // Each page is written once. A slot listed under several page numbers takes the first for the
  // destination and visible choices.
  for (uint32_t page = 0; page < page_table_length; ++page) {
    const int32_t slot = PageTable[page];
    if (slot == 0) continue;
    if (slot == visible_slot && visible_page < 0) visible_page = int32_t(page);
    if (slot == dest_slot) {
      if (dest_page < 0) dest_page = int32_t(page);
      continue;
    }
    write_page(out, int32_t(page), image_at(slot));
  }
  // The destination comes last, so that reading the pages ends with it selected.
  if (dest_page >= 0) write_page(out, dest_page, image_at(dest_slot));
  // A missing destination or visible page is written as page 0.
  write_value(out, kScreenTagPageChoice);
  write_value(out, dest_page < 0 ? 0 : dest_page);
  write_value(out, visible_page < 0 ? 0 : visible_page);

  // Only palette-based screens save colours, each forced to alpha 0xFF.
  if (p->pixel_bytes != 4 && p->palette) {
    uint8_t colours[256 * 4];
    for (int k = 0; k < 256; ++k) put32(colours, 4 * k, p->palette->entry[k] | 0xFF000000u);
    write_value(out, kScreenTagPalette);
    write_bytes(out, colours, sizeof colours);
  }
  write_value(out, kScreenTagEnd);
}

void restore_screen_state(BlockInput& in) {
  if (error_is_pending()) return;
  // A pending error stops the restore before any byte is read.
  restore(in);
}
