// The BIOS video words filled from the screen state, and cursor pokes applied to it.
#include "memory/bios_video.h"

#include "core/conv_memory.h"
#include "screen/fonts.h"
#include "screen/image.h"

namespace {

constexpr uint32_t kMode = 0x449;
constexpr uint32_t kColumns = 0x44A;
constexpr uint32_t kPageSize = 0x44C;
constexpr uint32_t kPageStart = 0x44E;
constexpr uint32_t kCursorPositions = 0x450;
constexpr uint32_t kCursorShape = 0x460;
constexpr uint32_t kShownPage = 0x462;
constexpr uint32_t kRowsLess1 = 0x484;
constexpr uint32_t kCharHeight = 0x485;
constexpr int32_t kBiosPages = 8;

// Stores the low byte at linear and the next byte above it, dropping bits past 16. For example,
// 4096 is stored as 0x00, 0x10.
void put_word(uint32_t linear, uint32_t value) {
  ConvMemory[linear] = uint8_t(value);
  ConvMemory[linear + 1] = uint8_t(value >> 8);
}

// Gives null when the page has no slot (slot 0) or its slot's image is no longer live, so every
// caller checks before using it.
Image* page_image(int32_t page) {
  const int32_t slot = page_slot(page);
  return slot != 0 && image_slot_live(slot) ? image_at(slot) : nullptr;
}

// Bytes of one text page as the mode set lays them out at 0xB8000; 0 for graphics.
uint32_t text_page_bytes(const Image* page) {
  if (!page->is_text) return 0;
  // The 40x25 and 80x25 pages are rounded up to the sizes the mode set lays out: 2000 becomes 2048
  // and 4000 becomes 4096. Any other grid uses exactly width * height * 2.
  if (page->height == 25 && page->width == 40) return 2048;
  if (page->height == 25 && page->width == 80) return 4096;
  return uint32_t(page->width) * page->height * 2;
}

// A visible image found on no page reads as page 0.
int32_t shown_page_number() {
  const int32_t shown = visible_image.slot_get();
  for (uint32_t p = 0; p < page_table_length; ++p)
    if (PageTable[p] == shown) return int32_t(p);
  return 0;
}

// Where the next character goes, 0-based: a print that ended in the last column has moved on.
void cursor_of(const Image* page, int32_t* col, int32_t* row) {
  *col = page->cursor_col - 1;
  *row = page->cursor_row - 1;
  // Example: cursor_row 25 with a wrap pending on a 25-row page gives row 25, which is held at 24,
  // and column 0.
  if (page->wrap_pending != 0) {
    *col = 0;
    *row += 1;
    const int32_t rows = image_text_rows(page);
    if (*row >= rows) *row = rows > 0 ? rows - 1 : 0;
  }
  if (*col < 0) *col = 0;
  if (*row < 0) *row = 0;
}

}  // namespace

bool bios_video_address(uint32_t linear) {
  // The upper range runs to 0x486 because the character height is a word at 0x485.
  return (linear >= kMode && linear <= kShownPage) ||
         (linear >= kRowsLess1 && linear <= kCharHeight + 1);
}

uint8_t bios_mode_number(int32_t mode, int32_t columns) {
  switch (mode) {
    case 0:
      return columns <= 40 ? 1 : 3;
    case 1:
      return 0x04;
    case 2:
      return 0x06;
    case 7:
      return 0x0D;
    case 8:
      return 0x0E;
    case 9:
      return 0x10;
    case 10:
      return 0x0F;
    case 11:
      return 0x11;
    case 12:
      return 0x12;
    case 13:
      return 0x13;
    default:
      return 0xFF;
  }
}

void bios_video_sync() {
  // Every value comes from page 0's image; with no live page 0, the bytes keep whatever they held.
  const Image* screen = page_image(0);
  if (!screen) return;
  const int32_t cols = image_text_cols(screen);
  const int32_t rows = image_text_rows(screen);
  const int32_t shown = shown_page_number();
  const uint32_t page_bytes = text_page_bytes(screen);
  ConvMemory[kMode] = bios_mode_number(screen->mode, cols);
  put_word(kColumns, uint32_t(cols));
  put_word(kPageSize, page_bytes);
  // Example: page 2 of 80x25 text starts at 2 * 4096 = 8192. A graphics screen gives 0, because
  // its page size is 0.
  put_word(kPageStart, page_bytes * uint32_t(shown));
  for (int32_t p = 0; p < kBiosPages; ++p) {
    const Image* page = page_image(p);
    int32_t col = 0, row = 0;
    if (page) cursor_of(page, &col, &row);
    // Pages without an image report column 0, row 0. Values are truncated to a byte.
    ConvMemory[kCursorPositions + 2 * p] = uint8_t(col);
    ConvMemory[kCursorPositions + 2 * p + 1] = uint8_t(row);
  }
  const Image* visible = visible_image.get();
  // The end line goes at the lower address and the start line above it.
  ConvMemory[kCursorShape] = visible ? visible->cursor_end_line : 0;
  ConvMemory[kCursorShape + 1] = visible ? visible->cursor_start_line : 0;
  ConvMemory[kShownPage] = uint8_t(shown);
  ConvMemory[kRowsLess1] = uint8_t(rows > 0 ? rows - 1 : 0);
  put_word(kCharHeight, uint32_t(font_height(screen->font)));
}

void bios_video_written(uint32_t linear) {
  if (linear >= kCursorPositions && linear < kCursorPositions + 2 * kBiosPages) {
    // Both bytes of a pair select the same page, and at rounds down to the column byte. A write to
    // the row byte therefore reads the column that the sync in conv_write just refreshed.
    Image* page = page_image(int32_t(linear - kCursorPositions) / 2);
    if (!page) return;
    const uint32_t at = kCursorPositions + (linear - kCursorPositions) / 2 * 2;
    const int32_t col = ConvMemory[at];
    const int32_t row = ConvMemory[at + 1];
    // A position off the page's grid would leave the cursor where no print can go.
    if (col >= image_text_cols(page) || row >= image_text_rows(page)) return;
    // The page keeps 1-based positions, hence the +1. Clearing wrap_pending makes cursor_of read
    // back the same position that was written.
    page->cursor_col = int16_t(col + 1);
    page->cursor_row = int16_t(row + 1);
    page->wrap_pending = 0;
  } else if (linear == kCursorShape || linear == kCursorShape + 1) {
    Image* visible = visible_image.get();
    if (!visible) return;
    // Only the low five bits of each line are kept, so writing 0x27 stores 7.
    visible->cursor_end_line = ConvMemory[kCursorShape] & 31;
    visible->cursor_start_line = ConvMemory[kCursorShape + 1] & 31;
  }
}
