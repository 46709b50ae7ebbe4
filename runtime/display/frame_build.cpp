// build_frame: text pages cell by cell with blinking and the text cursor, palette pages by
// snapshot comparison, 32-bit pages as they are; and the display statements around it.
#include "display/frame_build.h"

#include <cstdlib>
#include <cstring>

#include "core/run_state.h"
#include "display/frame_ring.h"
#include "display/racy_page_read.h"
#include "errors/errors.h"
#include "platform/clock.h"
#include "platform/sleep.h"
#include "screen/fonts.h"
#include "screen/image.h"
#include "screen/palettes.h"

// These are stored before the ring-full and size checks, so they describe the last page looked at
// even when no frame was built.
std::atomic<int32_t> frame_width{0}, frame_height{0};
std::atomic<int32_t> frame_done{0};

namespace {

// Change detection kept between calls. Owned by whichever thread builds frames; the hand-over
// through auto_display orders the two.
uint8_t* cell_snapshot = nullptr;
// One is a size no text page has, because a page of cells takes an even number of bytes, so the
// first text frame always allocates both buffers.
size_t cell_snapshot_size = 1;
uint8_t* cells_now = nullptr;  // the page's cells as read for this frame
// The palette entries the current text frame was painted with; any difference forces every cell to
// be repainted.
uint32_t text_palette_snapshot[256];
int32_t previous_blink = 0, previous_cursor_blink = 0;
// -1 matches no cell, so before the first text frame no cell counts as the old cursor cell.
int32_t previous_cursor_x = -1, previous_cursor_y = -1;
uint8_t* pixel_snapshot = nullptr;
// Starts at 1 to match the one zeroed byte that build_palette allocates, so a 1 x 1 page is
// compared against that byte instead of resized.
size_t pixel_snapshot_size = 1;
uint32_t palette_snapshot[256];

// The fields of the visible page a frame needs, read once.
struct PageView {
  uint8_t* pixels;
  Palette* palette;
  int32_t width, height, font;
  int32_t mode, pixel_bits;
  int32_t cursor_col, cursor_row;
  int32_t wrap_pending, cursor_shown, cursor_start, cursor_end;
};

// The page may change under the program thread while a frame is built, so its fields are read once
// and every later step works from this copy.
PageView page_view(const Image* image) {
  RacyPageRead racy;
  return {image->pixels,         image->palette,      image->width,        image->height,
          image->font,           image->mode,         image->pixel_bits,   image->cursor_col,
          image->cursor_row,     image->wrap_pending, image->cursor_shown, image->cursor_start_line,
          image->cursor_end_line};
}

// The old contents are discarded and the new bytes are undefined, so callers must treat the
// snapshot as stale afterwards.
void snapshot_resize(uint8_t*& snapshot, size_t& size, size_t bytes) {
  std::free(snapshot);
  snapshot = static_cast<uint8_t*>(std::malloc(bytes));
  size = bytes;
}

// Glyph rows are eight bytes, one per pixel, and any nonzero byte is lit. A 16-wide font shows
// each glyph pixel twice, so for example x = 5 reads glyph[2].
void paint_cell(uint32_t* frame, int32_t stride, int32_t col, int32_t row, int32_t font,
                uint8_t code, uint32_t fg_colour, uint32_t bg_colour) {
  const int32_t cw = font_width(font), ch = font_height(font);
  const bool doubled = cw == 16;
  const uint8_t* glyph = font_glyph_rows(font, code);
  uint32_t* line = frame + size_t(row) * ch * stride + size_t(col) * cw;
  for (int32_t y = 0; y < ch; ++y, line += stride, glyph += 8) {
    for (int32_t x = 0; x < cw; ++x) {
      line[x] = glyph[doubled ? x >> 1 : x] ? fg_colour : bg_colour;
    }
  }
}

// Fills whole cell-width pixel rows from first to last; when last < first, nothing is painted.
void paint_cursor(uint32_t* frame, int32_t stride, int32_t col, int32_t row, int32_t font,
                  const PageView& page, uint32_t colour) {
  const int32_t cw = font_width(font), ch = font_height(font);
  const CursorRows rows = cursor_rows(page.cursor_start, page.cursor_end, ch);
  for (int32_t y = rows.first; y <= rows.last; ++y) {
    uint32_t* line = frame + (size_t(row) * ch + y) * stride + size_t(col) * cw;
    for (int32_t x = 0; x < cw; ++x) line[x] = colour;
  }
}

bool build_text(const PageView& page, int32_t fw, int32_t fh) {
  const int32_t cols = page.width, rows = page.height;
  int32_t v = previous_frame_valid.load(kRelaxed);
  // Each cell is two bytes: the character code, then the attribute.
  const size_t cell_bytes = size_t(cols) * rows * 2;
  if (cell_bytes != cell_snapshot_size) {
    snapshot_resize(cell_snapshot, cell_snapshot_size, cell_bytes);
    std::free(cells_now);
    cells_now = static_cast<uint8_t*>(std::malloc(cell_bytes));
    v = 0;
  }
  uint32_t palette_now[256];
  {
    RacyPageRead racy;
    std::memcpy(cells_now, page.pixels, cell_bytes);
    std::memcpy(palette_now, page.palette->entry, sizeof palette_now);
  }
  // A palette change can alter the colours of every cell, so the frame is rebuilt from nothing.
  if (v == 0 || std::memcmp(palette_now, text_palette_snapshot, sizeof palette_now) != 0) {
    std::memcpy(text_palette_snapshot, palette_now, sizeof palette_now);
    v = 0;
  }
  // A previous frame of another size cannot be the base of this one.
  const int32_t newest = newest_slot.load(kRelaxed);
  // Slot 0 stands for no committed frame.
  if (v == 1 && (newest == 0 || FrameRing[newest].bytes.load(kRelaxed) != fw * fh * 4)) v = 0;

  bool changed = v == 1 && std::memcmp(cells_now, cell_snapshot, cell_bytes) != 0;
  // The blink phase flips every eight frame attempts: attempts 0-7 give 0, 8-15 give 1.
  const int32_t blink = (frame_attempts.load(kRelaxed) >> 3) & 1;
  int32_t x = page.cursor_col - 1, y = page.cursor_row - 1;
  // With wrap pending 2, the cursor is shown at the start of the next row unless it is already on
  // the last row.
  if (page.wrap_pending == 2 && y < rows - 1) {
    y += 1;
    x = 0;
  }
  if (v == 1) {
    changed = changed || blink != previous_blink || blink != previous_cursor_blink ||
              x != previous_cursor_x || y != previous_cursor_y;
  } else {
    changed = true;
  }
  // Nothing visible changed, so no ring slot is taken.
  if (!changed) return false;

  const int32_t n = frame_slot_take(fw, fh);
  uint32_t* frame = FrameRing[n].pixels.load(kRelaxed);
  // Starting from a copy of the newest frame means only the cells that differ need painting.
  if (v == 1) std::memcpy(frame, FrameRing[newest].pixels.load(kRelaxed), size_t(fw) * fh * 4);
  const bool cursor_moved = x != previous_cursor_x || y != previous_cursor_y;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t col = 0; col < cols; ++col) {
      const size_t at = (size_t(row) * cols + col) * 2;
      const uint8_t q = cells_now[at], a = cells_now[at + 1];
      const bool cursor_cell = col == x && row == y;
      // A cell is skipped only if its bytes are unchanged, its blink bit did not meet a phase
      // change, it is not the cursor cell at a cursor phase change, and it is not the old cursor
      // cell the cursor just left.
      if (v == 1 && q == cell_snapshot[at] && a == cell_snapshot[at + 1] &&
          !((a & 0x80) && blink != previous_blink) &&
          !(cursor_cell && blink != previous_cursor_blink) &&
          !(col == previous_cursor_x && row == previous_cursor_y && cursor_moved)) {
        continue;
      }
      cell_snapshot[at] = q;
      cell_snapshot[at + 1] = a;
      // Example: attribute 0x9E gives foreground 14, background 1, and the blink bit 0x80; in
      // phase 1 the character is drawn in its background colour, which hides it.
      int32_t fg = a & 15;
      const int32_t bg = (a >> 4) & 7;
      if ((a & 0x80) && blink == 1) fg = bg;
      paint_cell(frame, fw, col, row, page.font, q, text_palette_snapshot[fg],
                 text_palette_snapshot[bg]);
      if (page.cursor_shown && blink == 1 && cursor_cell) {
        // The cursor uses the attribute's own foreground, not the colour hidden by blinking.
        paint_cursor(frame, fw, col, row, page.font, page, text_palette_snapshot[a & 15]);
      }
    }
  }
  previous_blink = blink;
  previous_cursor_blink = blink;
  previous_cursor_x = x;
  previous_cursor_y = y;
  frame_ring_commit(n);
  return true;
}

// There is no change detection here: every call copies the whole page, which has fw x fh pixels of
// four bytes each.
bool build_32bit(const PageView& page, int32_t fw, int32_t fh) {
  const int32_t n = frame_slot_take(fw, fh);
  RacyPageRead racy;
  std::memcpy(FrameRing[n].pixels.load(kRelaxed), page.pixels, size_t(fw) * fh * 4);
  frame_ring_commit(n);
  return true;
}

// Frame pixels from palette indices, eight at a time from one 64-bit read.
void expand(const uint8_t* source, uint32_t* target, size_t length) {
  const uint32_t* palette = palette_snapshot;
  size_t i = 0;
  // The copy into b avoids an unaligned 64-bit read. The lowest byte is taken first, which matches
  // memory order on a little-endian machine.
  for (; i + 8 <= length; i += 8) {
    uint64_t b;
    std::memcpy(&b, source + i, 8);
    target[i] = palette[b & 255];
    target[i + 1] = palette[(b >> 8) & 255];
    target[i + 2] = palette[(b >> 16) & 255];
    target[i + 3] = palette[(b >> 24) & 255];
    target[i + 4] = palette[(b >> 32) & 255];
    target[i + 5] = palette[(b >> 40) & 255];
    target[i + 6] = palette[(b >> 48) & 255];
    target[i + 7] = palette[b >> 56];
  }
  // The last length mod 8 pixels are done one at a time.
  for (; i < length; ++i) target[i] = palette[source[i]];
}

bool build_palette(Image* image, const PageView& page, int32_t fw, int32_t fh) {
  const size_t count = size_t(page.width) * page.height;
  // The number of palette entries compared is 2 to the power of pixel_bits, at most 256; a 4-bit
  // page compares 16 entries, or 64 bytes.
  const int32_t k = 1 << (page.pixel_bits > 8 ? 8 : page.pixel_bits);
  uint32_t palette_now[256];
  bool build = false;
  {
    RacyPageRead racy;
    if (page.mode == 10) {
      // The page's own entries 0-3 alternate between two display colours every 512 ms.
      const int32_t phase = (platform_clock_ms() >> 9) & 1;
      for (int i = 0; i < 4; ++i) {
        // Entries 4-7 hold indices below 9 into PseudoColourTable, and they rewrite the page's own
        // entries 0-3.
        const uint32_t colour = image->palette->entry[i + 4];
        if (colour < 9) image->palette->entry[i] = PseudoColourTable[phase][colour];
      }
    }
    std::memcpy(palette_now, page.palette->entry, size_t(k) * 4);
    if (!pixel_snapshot) pixel_snapshot = static_cast<uint8_t*>(std::calloc(1, 1));
    // A resized snapshot holds undefined bytes, so build forces every piece to be copied from the
    // page.
    if (count != pixel_snapshot_size) {
      snapshot_resize(pixel_snapshot, pixel_snapshot_size, count);
      build = true;
    } else if (std::memcmp(page.pixels, pixel_snapshot, count) != 0) {
      build = true;
    }
  }
  // Same pixels, same palette and a valid previous frame: that frame still shows the page.
  if (!build && std::memcmp(palette_now, palette_snapshot, size_t(k) * 4) == 0 &&
      previous_frame_valid.load(kRelaxed) == 1) {
    return false;
  }
  const int32_t n = frame_slot_take(fw, fh);
  std::memcpy(palette_snapshot, palette_now, size_t(k) * 4);
  uint32_t* frame = FrameRing[n].pixels.load(kRelaxed);
  // The page is taken into the snapshot a piece at a time and each piece expanded while it is
  // still in the cache.
  constexpr size_t kPiece = 4096;
  // Example: a 640 x 350 page of 224000 pixels gives 54 full pieces and one of 2816.
  for (size_t at = 0; at < count; at += kPiece) {
    const size_t length = count - at < kPiece ? count - at : kPiece;
    // When only the palette changed, the snapshot already equals the page and is expanded without
    // reading the page again.
    if (build) {
      RacyPageRead racy;
      std::memcpy(pixel_snapshot + at, page.pixels + at, length);
    }
    expand(pixel_snapshot + at, frame + at, length);
  }
  frame_ring_commit(n);
  return true;
}

void grant_hold() {
  // A hold request (1) is granted by answering 2. It is checked before and after a build, so a
  // requester waits at most one build.
  if (frame_hold.load(std::memory_order_acquire) == 1) {
    frame_hold.store(2, std::memory_order_release);
    platform_sleep(0);
  }
}

// Shutdown never lets the program thread come back to a display wait, so the waits park it.
void wait_step() {
  if (shutting_down.load(kRelaxed)) park_program_thread();
  platform_sleep(1);
}

}  // namespace

void build_frame() {
  grant_hold();
  Image* image = visible_image.get();
  // No frame is built while a hold is requested or granted, or while the visible page has no slot.
  if (frame_hold.load(std::memory_order_acquire) == 0 && image && visible_image.slot_get() != 0) {
    const PageView page = page_view(image);
    if (page.pixels && (page.pixel_bits == 32 || page.palette)) {
      const bool text = page.mode == 0;
      const int32_t fw = text ? page.width * font_width(page.font) : page.width;
      const int32_t fh = text ? page.height * font_height(page.font) : page.height;
      frame_width.store(fw, kRelaxed);
      frame_height.store(fh, kRelaxed);
      // Superseded slots are released before the full check so that they can be reused for this
      // frame.
      frame_ring_release_superseded();
      if (fw > 0 && fh > 0 && !frame_ring_full()) {
        if (text) {
          build_text(page, fw, fh);
        } else if (page.pixel_bits == 32) {
          build_32bit(page, fw, fh);
        } else {
          build_palette(image, page, fw, fh);
        }
      }
    }
  }
  grant_hold();
  // The -1 from display_now becomes 0 after this attempt; the release store lets the waiting
  // program thread see it.
  if (auto_display.load(kRelaxed) == -1) auto_display.store(0, std::memory_order_release);
  frame_done.store(1, std::memory_order_release);
}

void auto_display_on() {
  // With an error pending, the statement does nothing.
  if (error_is_pending()) return;
  auto_display.store(1, std::memory_order_release);
}

void display_now() {
  if (error_is_pending()) return;
  if (auto_display.load(kRelaxed) != 0) {
    // Asks the frame thread for one more automatic frame, then waits for the 0 that build_frame
    // stores when it switches to manual display.
    auto_display.store(-1, kRelaxed);
    while (auto_display.load(std::memory_order_acquire) != 0) wait_step();
  } else {
    build_frame();
  }
}

void frame_refresh() {
  if (auto_display.load(kRelaxed) != 0) {
    // Cleared first, so only an attempt that ends after this point satisfies the wait.
    frame_done.store(0, kRelaxed);
    while (frame_done.load(std::memory_order_acquire) != 1) wait_step();
  } else {
    build_frame();
  }
}

void frame_build_reset() {
  std::free(cell_snapshot);
  std::free(cells_now);
  std::free(pixel_snapshot);
  cell_snapshot = cells_now = pixel_snapshot = nullptr;
  // Sizes of 1 make the next build reallocate both snapshots, and a previous_frame_valid of 0
  // forces a full frame.
  cell_snapshot_size = pixel_snapshot_size = 1;
  std::memset(text_palette_snapshot, 0, sizeof text_palette_snapshot);
  std::memset(palette_snapshot, 0, sizeof palette_snapshot);
  previous_blink = previous_cursor_blink = 0;
  previous_cursor_x = previous_cursor_y = -1;
  frame_width.store(0, kRelaxed);
  frame_height.store(0, kRelaxed);
  frame_done.store(0, kRelaxed);
  previous_frame_valid.store(0, kRelaxed);
}

CursorRows cursor_rows(int32_t s, int32_t e, int32_t ch) {
  // "Bottom k" rows end at row 14 in a 16-row cell, else at the last row.
  const int32_t bottom = ch == 16 ? 14 : ch - 1;
  CursorRows r{0, -1};
  // An end of 0 with a nonzero start leaves first 0 and last -1, so no rows are painted.
  if (e == 0 && s != 0) {
  } else if (e == 0) {
    r = {0, 0};
  } else if (e < s) {
    r = {e, ch - 1};
  } else if (s == e) {
    r = s <= 3 ? CursorRows{s, s} : CursorRows{bottom, bottom};
  } else if (s > 2) {
    if (e - s == 1) {
      r = {bottom - 1, bottom};
    } else if (e - s == 2) {
      r = {bottom - 2, bottom};
    } else {
      r = {ch - ch / 2, ch - 1};
    }
  } else if (s <= 1) {
    r = e <= 3 ? CursorRows{s, e} : CursorRows{s, ch - 1};
  } else if (e == 3) {
    r = {2, 3};
  } else if (e == 4) {
    r = {bottom - 2, bottom};
  } else {
    r = {2, ch - 1};
  }
  // Lines past the cell are cut off: start 0 and end 3 in a 2-row cell give rows 0 to 1.
  if (r.first < 0) r.first = 0;
  if (r.last > ch - 1) r.last = ch - 1;
  return r;
}
