// Clipboard, desktop capture and input injection for the program logic.
#include "net/desktop.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "errors/errors.h"
#include "platform/clipboard_x11.h"
#include "platform/desktop_x11.h"
#include "screen/image.h"
#include "screen/image_handles.h"

// Filled by the first capture whose desktop_size call succeeds; while it fails they stay 0 and
// each capture asks again.
int32_t desktop_width = 0;
int32_t desktop_height = 0;

namespace {

constexpr int32_t kIllegalCall = 5;

void tap(int32_t key) {
  desktop_key_send(key, true);
  desktop_key_send(key, false);
}

void tap_named(DesktopKey key) {
  tap(desktop_key_named(key));
}

// Two-byte codes of the extended keys: 0 followed by the key's scan code.
bool extended_key(uint8_t scan, DesktopKey* key) {
  // Only these ten scan codes map to keys; for any other, desktop_type drops the two-byte code.
  switch (scan) {
    case 75:
      *key = DesktopKey::left;
      return true;
    case 77:
      *key = DesktopKey::right;
      return true;
    case 72:
      *key = DesktopKey::up;
      return true;
    case 80:
      *key = DesktopKey::down;
      return true;
    case 82:
      *key = DesktopKey::insert;
      return true;
    case 71:
      *key = DesktopKey::home;
      return true;
    case 83:
      *key = DesktopKey::del;
      return true;
    case 79:
      *key = DesktopKey::end;
      return true;
    case 81:
      *key = DesktopKey::page_down;
      return true;
    case 73:
      *key = DesktopKey::page_up;
      return true;
    default:
      return false;
  }
}

// Shift is held only around the one tap and released afterwards.
void with_shift(int32_t key) {
  const int32_t shift = desktop_key_named(DesktopKey::shift);
  desktop_key_send(shift, true);
  tap(key);
  desktop_key_send(shift, false);
}

}  // namespace

void clipboard_set(StringDesc* text) {
  if (error_is_pending()) return;
  clipboard_text_set(std::string(reinterpret_cast<const char*>(text->text), size_t(text->length)));
}

StringDesc* clipboard_get() {
  // A pending error still yields an empty temporary string rather than null.
  if (error_is_pending()) return string_new(0, true);
  const std::string text = clipboard_text_get();
  StringDesc* result = string_new(uint32_t(text.size()), true);
  if (!text.empty()) std::memcpy(result->text, text.data(), text.size());
  return result;
}

int32_t desktop_capture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool corners_given) {
  if (error_is_pending()) return 0;
  // A desktop that cannot be measured gives 0 without raising an error.
  if (desktop_width == 0 && !desktop_size(&desktop_width, &desktop_height)) return 0;
  // In 64 bits: the corners are the program's, and any two of them must give a size.
  int64_t left = 0, top = 0, right = desktop_width - 1, bottom = desktop_height - 1;
  // Example: on a 1920x1080 desktop the corners (-10, 5, 5000, 20) clamp to 0, 5, 1919, 20, a 1920
  // by 16 image.
  if (corners_given) {
    left = std::max<int64_t>(x1, 0);
    top = std::max<int64_t>(y1, 0);
    right = std::min<int64_t>(x2, right);
    bottom = std::min<int64_t>(y2, bottom);
  }
  // Clamped as above, a positive size lies inside the desktop, so it fits in 32 bits.
  if (right < left || bottom < top) {
    raise_error(kIllegalCall);
    return 0;
  }
  const int32_t width = int32_t(right - left + 1);
  const int32_t height = int32_t(bottom - top + 1);
  const int32_t handle = image_new(width, height, 32, 1);
  if (handle > -2) return handle;  // 0 after an error, -1 when memory is short
  // A usable image comes back as a handle of -2 or below, and image_at takes its negation.
  Image* image = image_at(-handle);
  uint32_t* pixels = reinterpret_cast<uint32_t*>(image->pixels);
  if (!desktop_pixels(int32_t(left), int32_t(top), width, height, pixels)) {
    // An unreadable desktop still gives an opaque image.
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) pixels[i] = 0xFF000000u;
  }
  return handle;
}

void desktop_click(int32_t x, int32_t y) {
  if (error_is_pending()) return;
  desktop_pointer_click(x, y);
}

void desktop_type(StringDesc* text) {
  if (error_is_pending()) return;
  const uint8_t* bytes = text->text;
  for (int32_t i = 0; i < text->length; ++i) {
    const uint8_t c = bytes[i];
    // Tab, Backspace and Enter are tested before the 1-26 range because their codes 9, 8 and 13
    // lie inside it.
    if (c == 9) {
      tap_named(DesktopKey::tab);
    } else if (c == 8) {
      tap_named(DesktopKey::backspace);
    } else if (c == 13) {
      tap_named(DesktopKey::enter);
    } else if (c >= 1 && c <= 26) {
      bool shift;
      const int32_t ctrl = desktop_key_named(DesktopKey::ctrl);
      desktop_key_send(ctrl, true);
      // c + 64 turns 1 into 'A' and 26 into 'Z'; the Shift the key may need is not pressed under
      // Ctrl.
      tap(desktop_key_for_char(uint8_t(c + 64), &shift));
      desktop_key_send(ctrl, false);
    } else if (c == 0) {
      // A 0 as the last byte has no scan code after it and ends the typing.
      if (i + 1 >= text->length) break;
      const uint8_t scan = bytes[++i];
      DesktopKey key;
      // Scan code 15 is sent as Shift with Tab.
      if (scan == 15) {
        with_shift(desktop_key_named(DesktopKey::tab));
      } else if (extended_key(scan, &key)) {
        tap_named(key);
      }
    } else if (c >= 32 && c <= 126) {
      bool shift;
      const int32_t key = desktop_key_for_char(c, &shift);
      // Characters with no key on the keyboard are skipped; bytes 27-31 and 127 or above send
      // nothing at all.
      if (key == 0) continue;
      if (shift) {
        with_shift(key);
      } else {
        tap(key);
      }
    }
  }
}
