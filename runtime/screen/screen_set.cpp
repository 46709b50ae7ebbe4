// The mode table, the screen's pages, page copies, and setting a screen mode.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/conv_memory.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "platform/sleep.h"
#include "screen/fonts.h"
#include "screen/image.h"
#include "screen/screen_mode.h"

namespace {

// Error numbers raised by this file. The fatal code is used wherever a screen could not get its
// page 0 or its text pages.
constexpr int32_t kIllegalCall = 5;
constexpr int32_t kOutOfMemory = 7;
constexpr int32_t kInvalidHandle = 258;
// A screen with no page 0 cannot go on; the image store's fatal code ends the run.
constexpr int32_t kScreenMemoryFatal = 502;

//                          mode  width height text bits fg          bg          font
constexpr ScreenMode kModes[] = {
    {0, 80, 25, 1, 16, 7, 0, 16},    {1, 320, 200, 0, 2, 3, 0, 8},
    {2, 640, 200, 0, 1, 1, 0, 8},    {7, 320, 200, 0, 4, 15, 0, 8},
    {8, 640, 200, 0, 4, 15, 0, 8},   {9, 640, 350, 0, 4, 15, 0, 14},
    {10, 640, 350, 0, 2, 3, 0, 14},  {11, 640, 480, 0, 1, 1, 0, 16},
    {12, 640, 480, 0, 4, 15, 0, 16}, {13, 320, 200, 0, 8, 15, 0, 8},
    {256, 0, 0, 0, 8, 15, 0, 16},    {32, 0, 0, 0, 32, 0xFFFFFFFF, 0xFF000000, 16}};

// Text pages are placed in this many bytes of ConvMemory from kTextPages; mode 13's pixels take
// kMode13Bytes (320 × 200) at kMode13Pixels.
constexpr uint32_t kTextWindowBytes = 65536;
constexpr uint32_t kMode13Bytes = 64000;
constexpr int kTextPageCount = 8;

// Points a page at page 0's palette: all pages of a screen share one.
void palette_share(Image* img, const Image* first) {
  // Pages of mode 32 keep their own palette, and page 0 is the owner. A palette is freed only when
  // the page owned it.
  if (img->mode == 32 || img == first) return;
  if (img->owns & kOwnsPalette) std::free(img->palette);
  img->owns &= ~kOwnsPalette;
  img->palette = first->palette;
}

struct TextShape {
  int32_t cols, rows, font;
};

// Columns, rows and font of the next text screen, from the pending request and the screen it
// replaces.
TextShape text_shape_choose(int32_t old_cols, int32_t old_rows) {
  TextShape s;
  const bool cols = pending_text_cols != -1, rows = pending_text_rows != -1;
  // Checked in order: all three pending, columns only, rows only, then the old shape. -1 means
  // nothing pending.
  if (cols && rows && pending_text_font != -1) {
    s = {pending_text_cols, pending_text_rows, pending_text_font};
  } else if (cols) {
    s.cols = pending_text_cols;
    s.rows = old_rows == 43 ? 43 : old_rows == 50 ? 50 : 25;
    s.font = s.rows == 43 ? 14 : s.rows == 50 ? 8 : 16;
    if (s.cols == 40) ++s.font;
  } else if (rows) {
    s.cols = old_cols == 40 ? 40 : 80;
    s.rows = pending_text_rows;
    s.font = s.rows == 43 ? 14 : s.rows == 50 ? 8 : 16;
    if (s.cols == 40) ++s.font;
  } else if (old_cols == 80 && old_rows == 50) {
    s = {80, 50, 8};
  } else if (old_cols == 40 && old_rows == 50) {
    s = {40, 50, 9};
  } else if (old_cols == 80 && old_rows == 43) {
    s = {80, 43, 8};
  } else if (old_cols == 40 && old_rows == 43) {
    s = {40, 43, 9};
  } else if (old_cols == 40 && old_rows == 25) {
    s = {40, 25, 17};
  } else {
    s = {80, 25, 16};
  }
  // Pending requests are consumed here, so each one applies to a single mode change.
  pending_text_cols = pending_text_rows = pending_text_font = -1;
  // 25-row shapes always end with fonts 17 and 16, even when a font was given explicitly.
  if (s.cols == 40 && s.rows == 25) s.font = 17;
  if (s.cols == 80 && s.rows == 25) s.font = 16;
  return s;
}

// Eight text pages, as many as fit inside the 64 KiB text window of ConvMemory placed there.
void text_pages_build(int32_t old_cols, int32_t old_rows) {
  const TextShape s = text_shape_choose(old_cols, old_rows);
  // Two bytes per cell, with 25-row pages rounded up. 80x25 is 4000 bytes, rounded to 4096, so 16
  // pages fit and all eight go in the window. 132x60 is 15840 bytes, so four fit and pages 4-7 get
  // memory of their own.
  uint32_t page_bytes = uint32_t(s.cols) * uint32_t(s.rows) * 2;
  if (s.cols == 40 && s.rows == 25) page_bytes = 2048;
  if (s.cols == 80 && s.rows == 25) page_bytes = 4096;
  const uint32_t in_window = page_bytes ? kTextWindowBytes / page_bytes : 0;
  // All eight PageTable entries are needed before the loop writes them.
  if (!page_table_lengthen(kTextPageCount)) raise_error(kScreenMemoryFatal);
  for (int i = 0; i < kTextPageCount; ++i) {
    const int32_t slot =
        uint32_t(i) < in_window
            ? image_create_over(ConvMemory + kTextPages + i * page_bytes, s.cols, s.rows, 0)
            : image_create(s.cols, s.rows, 0);
    if (slot == 0) {
      raise_error(kScreenMemoryFatal);
      return;
    }
    Image* page = image_at(slot);
    font_apply(s.font, page);
    page->owns |= kOwnsScreenPage;
    // PageTable[0] is still 0 on the first pass, because the old pages were released, so page 0 is
    // passed itself and keeps its palette; later pages share page 0's.
    palette_share(page, image_at(PageTable[0] ? PageTable[0] : slot));
    PageTable[i] = slot;
  }
  // Blanks the whole window, low byte first, whatever the page size; pages created outside the
  // window are not touched here.
  for (uint32_t o = 0; o < kTextWindowBytes; o += 2) {
    ConvMemory[kTextPages + o] = uint8_t(kBlankCell & 0xFF);
    ConvMemory[kTextPages + o + 1] = uint8_t(kBlankCell >> 8);
  }
}

// Pages 1 and up are destroyed. Page 0 is destroyed too, unless it is a program image shown as the
// screen; then it only loses its screen-page flag, so the program's handle stays valid.
void screen_pages_release() {
  for (uint32_t page = 1; page < page_table_length; ++page) {
    if (PageTable[page]) image_destroy(PageTable[page]);
  }
  if (PageTable[0]) {
    if (screen_is_image) {
      image_at(PageTable[0])->owns &= ~kOwnsScreenPage;
    } else {
      image_destroy(PageTable[0]);
    }
  }
  screen_is_image = 0;
  page_table_length = 1;
  PageTable[0] = 0;
}

// Builds page 0 of a mode (or all eight text pages) and points the references at it.
void screen_build(int32_t mode, int32_t old_cols, int32_t old_rows) {
  int32_t slot = 0;
  // A negative mode is a handle, already checked live by screen_set; that image becomes page 0 as
  // it is.
  if (mode < 0) {
    slot = handle_slot(mode);
    screen_is_image = 1;
  } else if (mode == 0) {
    text_pages_build(old_cols, old_rows);
    slot = PageTable[0];
  } else if (mode == 13) {
    slot = image_create_over(ConvMemory + kMode13Pixels, 320, 200, 13);
    std::memset(ConvMemory + kMode13Pixels, 0, kMode13Bytes);
  } else {
    const ScreenMode* m = screen_mode_find(mode);
    // screen_set lets only modes 1, 2 and 7-12 reach this branch, and all of them are in the
    // table.
    slot = image_create(m->width, m->height, mode);
    // A tall grid chosen for the old screen carries over to the new one.
    const bool tall = (mode == 11 || mode == 12)  ? (old_cols == 80 && old_rows == 60)
                      : (mode == 9 || mode == 10) ? (old_cols == 80 && old_rows == 43)
                                                  : false;
    // Only the 80x60 grid for modes 11-12 and the 80x43 grid for modes 9-10 carry over, by
    // switching to font 8.
    if (slot && tall) font_apply(8, image_at(slot));
  }
  // Without page 0 the screen cannot continue, so the fatal code is raised.
  if (slot == 0) {
    raise_error(kScreenMemoryFatal);
    return;
  }
  // All three references start on page 0, with the turn angle and step scale at their defaults.
  image_at(slot)->owns |= kOwnsScreenPage;
  PageTable[0] = slot;
  visible_image.set(slot);
  dest_image.set(slot);
  source_image.set(slot);
  dest_image->turn_angle = 0.0;
  dest_image->step_scale = 1.0;
  active_page = 0;
}

// Colours and print window of dest_image after a page switch.
void page_switch_reset() {
  // The print window becomes all rows but the last when there is more than one. With 25 rows, the
  // bottom is 24. The cursor check runs before the shrink, so a cursor on row 25 stays there.
  colours_reset();
  Image* img = dest_image.get();
  img->print_top = 1;
  img->print_bottom = int16_t(image_text_rows(img));
  if (img->cursor_row > img->print_bottom) img->cursor_row = 1;
  if (img->print_bottom > 1) --img->print_bottom;
  if (img->print_bottom < 1) img->print_bottom = 1;
}

void graphics_state_copy(Image* to, const Image* from) {
  // Copies every byte from clip_x1 through the end of step_scale, so the field order of Image
  // decides what a page switch carries over.
  const auto first = offsetof(Image, clip_x1);
  const auto end = offsetof(Image, step_scale) + sizeof(double);
  std::memcpy(reinterpret_cast<char*>(to) + first, reinterpret_cast<const char*>(from) + first,
              end - first);
}

}  // namespace

bool frame_hold_needed() {
  // A hold is needed only while automatic display is on and the worker threads have started.
  return auto_display.load(kRelaxed) != 0 && threads_started.load(kRelaxed) == 1;
}

// Linear search of kModes; the returned pointer is into the static table and stays valid for the
// run.
const ScreenMode* screen_mode_find(int32_t mode) {
  for (const ScreenMode& m : kModes) {
    if (m.mode == mode) return &m;
  }
  return nullptr;
}

// Acquire on the grant and release on the hand-back, so that the builder's last reads of the
// old screen come before the change and the new screen is complete when it looks again.
void frame_hold_take() {
  int32_t expected = 0;
  // Posts a request only when none is pending (0 to 1), then yields until the value reads 2.
  frame_hold.compare_exchange_strong(expected, 1, kRelaxed);
  while (frame_hold.load(std::memory_order_acquire) != 2) platform_sleep(0);
}

void frame_hold_release() {
  frame_hold.store(0, std::memory_order_release);
}

// Grows the page table to page + 1 entries first, and raises 7 if that fails. An existing page is
// returned as is. Without a page 0 there is nothing to copy the shape from, so the result is 0
// with no error.
int32_t page_ensure(int32_t page) {
  if (page < 0) return 0;
  if (!page_table_lengthen(uint32_t(page) + 1)) {
    raise_error(kOutOfMemory);
    return 0;
  }
  if (PageTable[page]) return PageTable[page];
  if (!PageTable[0]) return 0;
  const Image* first = image_at(PageTable[0]);
  const int32_t slot = image_create(first->width, first->height, first->mode);
  if (slot == 0) {
    raise_error(kOutOfMemory);
    return 0;
  }
  Image* img = image_at(slot);
  first = image_at(PageTable[0]);
  palette_share(img, first);
  img->owns |= kOwnsScreenPage;
  font_apply(first->font, img);
  PageTable[page] = slot;
  return slot;
}

int32_t image_resolve(int32_t image) {
  if (image < 0) {
    const int32_t slot = handle_slot(image);
    if (!image_slot_live(slot)) {
      raise_error(kInvalidHandle);
      return 0;
    }
    return slot;
  }
  return page_ensure(image);
}

int32_t image_resolve_optional(int32_t image, int32_t given) {
  // When the argument is not given, the image number is ignored and the current destination is
  // used.
  return given ? image_resolve(image) : dest_image.slot_get();
}

void page_copy(int32_t from, int32_t to) {
  if (error_is_pending()) return;
  int32_t slots[2];
  const int32_t args[2] = {from, to};
  for (int i = 0; i < 2; ++i) {
    // A dead handle raises 5 here, whereas image_resolve raises 258. A page number creates the
    // page, and page_ensure has already raised any error.
    if (args[i] < 0) {
      slots[i] = handle_slot(args[i]);
      if (!image_slot_live(slots[i])) {
        raise_error(kIllegalCall);
        return;
      }
    } else {
      slots[i] = page_ensure(args[i]);
      if (slots[i] == 0) return;
    }
  }
  // Copying an image onto itself is a no-op.
  if (slots[0] == slots[1]) return;
  const Image* src = image_at(slots[0]);
  Image* dst = image_at(slots[1]);
  // Sizes and pixel widths must match. For 1-byte pixels, the destination's colour mask must be at
  // least the source's, so every copied value is a colour the destination can hold.
  if (src->pixel_bytes != dst->pixel_bytes || src->width != dst->width ||
      src->height != dst->height ||
      (src->pixel_bytes == 1 && dst->colour_mask < src->colour_mask)) {
    raise_error(kIllegalCall);
    return;
  }
  // memmove, since two images may share memory when both are placed in ConvMemory.
  std::memmove(dst->pixels, src->pixels, size_t(src->width) * src->height * src->pixel_bytes);
}

void screen_set(int32_t mode, int32_t, int32_t active, int32_t visible, int32_t, int32_t flags) {
  if (error_is_pending()) return;
  const bool mode_given = flags & kScreenModeGiven;
  bool active_given = flags & kScreenActiveGiven;
  bool visible_given = flags & kScreenVisibleGiven;
  // tall_text_auto survives only a call that gives a mode of 0 and nothing else.
  if (tall_text_auto == 1 && !(flags == kScreenModeGiven && mode == 0)) tall_text_auto = 0;

  bool mode_change = false;
  if (mode_given) {
    if (mode < 0) {
      const int32_t slot = handle_slot(mode);
      if (!image_slot_live(slot)) {
        raise_error(kInvalidHandle);
        return;
      }
      // Another page of this screen would be released with the old screen and then come back
      // as page 0 from a freed slot, which the next new image would take as well.
      if (slot != PageTable[0] && (image_at(slot)->owns & kOwnsScreenPage)) {
        raise_error(kIllegalCall);
        return;
      }
      // The image that is already page 0 is no change at all.
      mode_change = slot != PageTable[0];
    } else {
      // Only modes 0, 1, 2 and 7-13 pass; negative modes were handled above.
      if ((mode >= 3 && mode <= 6) || mode > 13) {
        raise_error(kIllegalCall);
        return;
      }
      // The same mode still counts as a change while a text size is pending, so the pending size
      // takes effect.
      mode_change = PageTable[0] == 0 || image_at(PageTable[0])->mode != mode ||
                    pending_text_cols != -1 || pending_text_rows != -1 || pending_text_font != -1;
    }
  }
  bool page_change = false;
  if (active_given) {
    if (active < 0) {
      raise_error(kIllegalCall);
      return;
    }
    // Giving only the active page makes it the visible one too.
    if (!visible_given) {
      visible = active;
      visible_given = true;
    }
    // During a mode change the pages are looked up only after the rebuild, so none is created on
    // the screen about to be released.
    if (!mode_change) {
      const int32_t slot = page_ensure(active);
      if (slot == 0) return;
      page_change |= slot != dest_image.slot_get() || slot != source_image.slot_get();
    }
  }
  if (visible_given) {
    if (visible < 0) {
      raise_error(kIllegalCall);
      return;
    }
    if (!mode_change) {
      const int32_t slot = page_ensure(visible);
      if (slot == 0) return;
      page_change |= slot != visible_image.slot_get();
    }
  }
  if (!mode_change && !page_change) return;

  // Only a mode change reshapes the visible screen, so only then is the frame builder held.
  const bool hold = mode_change && frame_hold_needed();
  if (hold) frame_hold_take();
  previous_frame_valid.store(0, kRelaxed);

  if (mode_change) {
    // With no screen yet, the old shape is 0x0, which makes text_shape_choose fall back to 80x25.
    int32_t old_cols = 0, old_rows = 0;
    if (PageTable[0]) {
      const Image* first = image_at(PageTable[0]);
      old_cols = image_text_cols(first);
      old_rows = image_text_rows(first);
    }
    // Releasing must come first: screen_build writes a fresh PageTable[0] and expects the table
    // cut back to one entry.
    screen_pages_release();
    screen_build(mode, old_cols, old_rows);
  }

  if (active_given) {
    const int32_t slot = page_ensure(active);
    if (slot && (slot != dest_image.slot_get() || slot != source_image.slot_get())) {
      dest_image.set(slot);
      source_image.set(slot);
      page_switch_reset();
      // On a real change of active page, a graphics page takes its drawing state (clip, view, pen,
      // scale and turn) from the page that was active.
      if (active != active_page) {
        const int32_t previous = page_slot(active_page);
        Image* img = image_at(slot);
        if (!img->is_text && previous) graphics_state_copy(img, image_at(previous));
        active_page = active;
      }
    }
  }
  if (visible_given) {
    const int32_t slot = page_ensure(visible);
    if (slot && slot != visible_image.slot_get()) {
      visible_image.set(slot);
      page_switch_reset();
    }
  }
  // Released only after the new pages and references are in place.
  if (hold) frame_hold_release();
}
