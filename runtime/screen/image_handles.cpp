// Images by handle: creating and freeing them, destination and source, width, font, palette
// entries, and the text screen's size.
#include "screen/image_handles.h"

#include <cstring>

#include "core/run_state.h"
#include "errors/errors.h"
#include "screen/fonts.h"
#include "screen/image.h"
#include "screen/screen_mode.h"

namespace {

// Error numbers passed to raise_error.
constexpr int32_t kIllegalCall = 5;
constexpr int32_t kInvalidHandle = 258;
constexpr int32_t kMaxSide = 65535;
// A text image's cursor and print window are 16-bit rows and columns.
constexpr int32_t kMaxTextSide = INT16_MAX;

}  // namespace

int32_t image_new(int32_t width, int32_t height, int32_t mode, int32_t mode_given) {
  // Each entry point in this file returns at once when an error is already pending, so calls after
  // a failure do nothing.
  if (error_is_pending()) return 0;
  // All argument checks come before a slot is taken, so a refused call leaves the table unchanged.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    raise_error(kIllegalCall);
    return 0;
  }
  if (mode_given) {
    if (!screen_mode_find(mode)) {
      raise_error(kIllegalCall);
      return 0;
    }
  } else {
    // Without a mode the new image takes dest_image's, and the text-size check below applies to it
    // as well.
    mode = dest_image->mode;
  }
  const ScreenMode* m = screen_mode_find(mode);
  if (m && m->is_text && (width > kMaxTextSide || height > kMaxTextSide)) {
    raise_error(kIllegalCall);
    return 0;
  }
  const int32_t slot = image_create(width, height, mode);
  // -1 for a failed creation, distinct from the 0 returned after a raised error.
  if (slot == 0) return -1;
  if (!mode_given) {
    const Image* from = dest_image.get();
    Image* img = image_at(slot);
    if (from->palette && img->palette) {
      std::memcpy(img->palette->entry, from->palette->entry, sizeof(Palette));
    }
    // Going through font_set with the handle -slot also resets the new image's cursor and print
    // window for the inherited font.
    font_set(from->font, -slot, 1);
    img->fg = from->fg;
    img->bg = from->bg;
    img->key_colour = from->key_colour;
    img->blend_off = from->blend_off;
    img->print_mode = from->print_mode;
  }
  return -slot;
}

void image_free(int32_t handle, int32_t given) {
  if (error_is_pending()) return;
  // Without a handle, dest_image itself is freed.
  int32_t slot = dest_image.slot_get();
  if (given) {
    if (handle >= 0) {
      raise_error(kIllegalCall);
      return;
    }
    slot = handle_slot(handle);
    if (!image_slot_live(slot)) {
      raise_error(kInvalidHandle);
      return;
    }
  }
  // Pages carry kOwnsScreenPage, so they are refused whether named by handle or reached as
  // dest_image.
  if (image_at(slot)->owns & kOwnsScreenPage) {
    raise_error(kIllegalCall);
    return;
  }
  // dest and source fall back to the visible image before the record is zeroed, so neither
  // reference is left on a released slot.
  if (slot == dest_image.slot_get()) dest_image.set(visible_image.slot_get());
  if (slot == source_image.slot_get()) source_image.set(visible_image.slot_get());
  image_destroy(slot);
}

void dest_set(int32_t image) {
  if (error_is_pending()) return;
  // A result of 0 leaves the reference as it is.
  const int32_t slot = image_resolve(image);
  if (slot) dest_image.set(slot);
}

void source_set(int32_t image) {
  if (error_is_pending()) return;
  const int32_t slot = image_resolve(image);
  if (slot) source_image.set(slot);
}

// Handles are negated slots, so this returns the current image's handle.
int32_t dest_get() {
  return -dest_image.slot_get();
}
int32_t source_get() {
  return -source_image.slot_get();
}
int32_t visible_get() {
  return -visible_image.slot_get();
}

int32_t image_width_get(int32_t image, int32_t given) {
  if (error_is_pending()) return 0;
  const int32_t slot = image_resolve_optional(image, given);
  return slot ? image_at(slot)->width : 0;
}

void font_set(int32_t font, int32_t image, int32_t given) {
  if (error_is_pending()) return;
  const int32_t slot = image_resolve_optional(image, given);
  if (!slot) return;
  if (!font_exists(font)) {
    raise_error(kInvalidHandle);
    return;
  }
  Image* img = image_at(slot);
  // Text cells show only the built-in glyph sets.
  if (img->is_text && (!(FontTable.flags[font] & kFontMonospace) || font_glyph_source(font))) {
    raise_error(kIllegalCall);
    return;
  }
  // On a text page the font changes on every page, and the cursor and print window are not reset
  // as font_apply would do.
  if (img->is_text && (img->owns & kOwnsScreenPage)) {
    // Every text page changes at once; the frame builder must not see a half-changed screen.
    const bool hold = frame_hold_needed();
    if (hold) frame_hold_take();
    for (uint32_t page = 0; page < page_table_length; ++page) {
      if (PageTable[page]) image_at(PageTable[page])->font = font;
    }
    // Marks the previous frame as no longer valid after the font change.
    previous_frame_valid.store(0, kRelaxed);
    if (hold) frame_hold_release();
    return;
  }
  font_apply(font, img);
}

void palette_put(int32_t index, uint32_t colour, int32_t image, int32_t given) {
  if (error_is_pending()) return;
  const int32_t slot = image_resolve_optional(image, given);
  if (!slot) return;
  Image* img = image_at(slot);
  // Only images with a palette have entries, so 32-bit images are refused.
  if (!img->palette || index < 0 || index > 255) {
    raise_error(kIllegalCall);
    return;
  }
  img->palette->entry[index] = colour;
}

void text_size_set(int32_t, int32_t cols, int32_t rows, int32_t flags) {
  if (error_is_pending()) return;
  // Any call turns off the automatic 80x50 switch, even when the arguments are then refused.
  tall_text_auto = 0;
  const bool cols_given = flags & kTextColsGiven;
  const bool rows_given = flags & kTextRowsGiven;
  if ((!cols_given && !rows_given) || (cols_given && (cols <= 0 || cols > kMaxTextSide)) ||
      (rows_given && (rows <= 0 || rows > kMaxTextSide))) {
    raise_error(kIllegalCall);
    return;
  }
  const Image* img = dest_image.get();
  // A missing dimension keeps the current screen's, counted in the current font's cells on a
  // graphics screen.
  if (!cols_given) cols = image_text_cols(img);
  if (!rows_given) rows = image_text_rows(img);
  // The font is chosen by rows (more than 49 use 8, 43 to 49 use 14, fewer use 16), and 40 columns
  // or fewer take the double-width variant; e.g. 40x25 gives 17 and 80x50 gives 8.
  int32_t font = rows > 49 ? 8 : rows >= 43 ? 14 : 16;
  if (cols <= 40) ++font;
  // A graphics screen always becomes a text screen; a text screen only when its shape changes.
  if (img->is_text && font == img->font && cols == img->width && rows == img->height) return;
  pending_text_cols = cols;
  pending_text_rows = rows;
  pending_text_font = font;
  // The new shape reaches the mode set through the pending_text globals.
  screen_set(0, 0, 0, 0, 0, kScreenModeGiven);
}
