// The Image record, the ImageTable that stores every image and hands out slots, the PageTable of
// the screen's pages, and the three image references every screen operation goes through.
#pragma once
#include <atomic>
#include <cstdint>

struct MemLock;

struct Palette {
  uint32_t entry[256];  // 0xAARRGGBB
};

// Bits of Image::owns.
constexpr uint32_t kOwnsPalette = 1;
constexpr uint32_t kOwnsScreenPage = 2;
constexpr uint32_t kOwnsPixels = 4;

// One drawing surface: a grid of text cells (character byte, attribute byte) or of pixels.
struct Image {
  MemLock* lock;
  uint64_t lock_id;
  uint8_t in_use;
  uint8_t is_text;
  uint8_t to_console;
  uint16_t width;   // pixels; columns for a text image
  uint16_t height;  // pixels; rows for a text image
  uint8_t pixel_bytes;
  uint8_t pixel_bits;
  uint32_t colour_mask;
  uint16_t mode;
  uint32_t fg;
  uint32_t bg;
  uint32_t last_draw_colour;
  int32_t font;
  int16_t print_top;     // 1-based
  int16_t print_bottom;  // 1-based, inclusive
  int16_t cursor_col;
  int16_t cursor_row;
  uint8_t cursor_shown;
  uint8_t cursor_start_line;
  uint8_t cursor_end_line;
  uint8_t* pixels;
  uint32_t owns;
  Palette* palette;  // null for 32-bit images; pages share page 0's
  int32_t key_colour;
  uint8_t blend_off;
  uint8_t
      wrap_pending;    // 1 after a print that ended in the last column; 2 after a cursor-only move
  uint8_t print_mode;  // glyph painting: 1 foreground, 2 background, 3 both
  // Graphics state, from clip_x1 to step_scale.
  int32_t clip_x1, clip_y1, clip_x2, clip_y2;
  int32_t view_origin_x, view_origin_y;
  float pen_x, pen_y;
  uint8_t coord_mode;  // 0 pixels, 1 view set, 2 world coordinates set
  float scale_x, scale_y;
  float shift_x, shift_y;
  float world_x1, world_y1, world_x2, world_y2;
  double turn_angle;
  double step_scale;
};

// The text cell of an empty screen: a space, light grey on black.
constexpr uint16_t kBlankCell = 0x0720;

// ---- ImageTable ----------------------------------------------------------------------------

// Records are kept in blocks of this many, added as the table fills; a record never moves, so
// a pointer to it stays valid for the whole run (the frame thread holds one without a lock).
constexpr uint32_t kImageTableStep = 4096;

// Zero-fills the table and takes slots 0 and 1, marked not in use (start-up).
void image_table_init();
// Record of a slot below the capacity.
Image* image_at(int32_t slot);
// Count of slots ever handed out.
uint32_t image_slot_count();
// True when the slot was handed out and its record is in use.
bool image_slot_live(int32_t slot);
// Slot a negative image handle names; 0, which no image ever has, for any other value.
// INT32_MIN has no positive counterpart, so it is never negated.
inline int32_t handle_slot(int32_t handle) {
  return handle < 0 && handle != INT32_MIN ? -handle : 0;
}

// Takes the most recently released slot, else the next never-used one; sets in_use.
int32_t image_slot_take();
// Zero-fills the record and pushes the slot; 1, or 0 when the slot is beyond the table or not
// in use. Pixels and palette are not freed.
int32_t image_slot_release(int32_t slot);

// ---- Image references ----------------------------------------------------------------------

// A slot plus a cached pointer to its record. Atomic because the frame thread reads
// visible_image while the program thread may change it; the pointer is published with release,
// so a reader that sees it also sees the record it points to as it was built.
struct ImageRef {
  std::atomic<int32_t> slot{0};
  std::atomic<Image*> image{nullptr};
  Image* get() const { return image.load(std::memory_order_acquire); }
  Image* operator->() const { return get(); }
  int32_t slot_get() const { return slot.load(std::memory_order_relaxed); }
  void set(int32_t new_slot);
};

extern ImageRef dest_image;     // every print and drawing operation writes here
extern ImageRef source_image;   // reading operations take pixels from here
extern ImageRef visible_image;  // the page the window shows

// ---- PageTable and screen globals ----------------------------------------------------------

// Slots indexed by page number; 0 when the page has no image yet. At least one entry.
extern int32_t* PageTable;
extern uint32_t page_table_length;
// Slot of a page, 0 when it has none or lies beyond the table.
int32_t page_slot(int32_t page);
// Lengthens the PageTable to at least length entries (new entries 0); false when memory is short.
bool page_table_lengthen(uint32_t length);

extern int32_t active_page;      // page number last selected as active
extern int32_t screen_is_image;  // 1: the screen is a program-created image
extern int32_t tall_text_auto;   // 1: one move below the start-up text screen makes it 80x50
// Text-screen shape for the next text-mode set; -1 when nothing is requested.
extern int32_t pending_text_cols;
extern int32_t pending_text_rows;
extern int32_t pending_text_font;

// ---- Creation and basic drawing ------------------------------------------------------------

// New image of a mode over memory it does not own; 0 when the size is empty or memory is short.
int32_t image_create_over(uint8_t* memory, int32_t width, int32_t height, int32_t mode);
// New image of a mode with its own initialised pixels; 0 when memory is short.
int32_t image_create(int32_t width, int32_t height, int32_t mode);
// Frees what the image owns (pixels, palette) and releases its slot; a memory lock on it ends
// first, through the hook the memory-block layer installs when it takes one.
void image_destroy(int32_t slot);
using ImageLockHook = void (*)(MemLock* lock);
extern ImageLockHook image_lock_release;

// Writes the default palette of the image's mode.
void palette_reset(Image* image);
// Sets the font and resets cursor and print window; returns 1.
int32_t font_apply(int32_t font, Image* image);

// Character rows and columns of an image: cells of a text image, the font's grid otherwise.
int32_t image_text_rows(const Image* image);
int32_t image_text_cols(const Image* image);

// Writes one pixel of dest_image (no clipping); 32-bit images blend by the colour's alpha.
void pixel_put(int32_t x, int32_t y, uint32_t colour);
// The same on any image.
void image_pixel_put(Image* image, int32_t x, int32_t y, uint32_t colour);

// fg, bg and last_draw_colour of dest_image to its mode's defaults.
void colours_reset();

// Attribute byte of a text cell from foreground and background.
inline uint8_t text_attribute(uint32_t fg, uint32_t bg) {
  return uint8_t(((fg >= 16 && fg <= 31) ? 0x80 : 0) | ((bg & 7) << 4) | (fg & 15));
}
