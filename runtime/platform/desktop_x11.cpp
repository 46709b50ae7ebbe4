// Desktop access on a connection of the calling (program) thread, opened on first use.
#include "platform/desktop_x11.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/desktop_x11_errors.h"

namespace {

// The connection is shared by every call in this file. display_tried stays true after a failed
// open, so the open is never retried.
Display* display = nullptr;
bool display_tried = false;
bool xtest_present = false;

Display* desktop_display() {
  if (!display_tried) {
    display_tried = true;
    display = XOpenDisplay(nullptr);
    if (display != nullptr) {
      // Errors on this connection are swallowed by the shared handler instead of reaching the
      // default one.
      x11_errors_quiet(display);
      int event_base, error_base, major, minor;
      // XTest presence is recorded once. Pointer and key sending do nothing without it.
      xtest_present = XTestQueryExtension(display, &event_base, &error_base, &major, &minor);
    }
  }
  return display;
}

// Scales a masked channel to 8 bits.
uint32_t channel(unsigned long pixel, unsigned long mask) {
  // An empty mask returns at once, since the shift search below would never end on it.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const unsigned long top = mask >> shift;
  // The field is moved down to bit 0 and scaled from its maximum to 255. For example, mask 0xF800
  // gives shift 11 and top 31, so a field of 16 becomes 16*255/31 = 131.
  return uint32_t(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

bool desktop_size(int32_t* width, int32_t* height) {
  Display* d = desktop_display();
  if (d == nullptr) return false;
  XWindowAttributes root;
  if (XGetWindowAttributes(d, DefaultRootWindow(d), &root) == 0) return false;
  *width = root.width;
  *height = root.height;
  return true;
}

bool desktop_pixels(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out) {
  Display* d = desktop_display();
  if (d == nullptr) return false;
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, unsigned(width), unsigned(height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  // This layout already matches 0xAARRGGBB, so rows are copied word by word and only the alpha is
  // forced.
  const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                      image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                      image->byte_order == LSBFirst;
  for (int32_t row = 0; row < height; ++row) {
    // out must hold width*height pixels, packed with a stride of width.
    uint32_t* target = out + size_t(row) * size_t(width);
    if (direct) {
      const auto* source =
          reinterpret_cast<const uint32_t*>(image->data + row * image->bytes_per_line);
      for (int32_t col = 0; col < width; ++col) target[col] = source[col] | 0xFF000000u;
      continue;
    }
    // Any other format goes through XGetPixel one pixel at a time.
    for (int32_t col = 0; col < width; ++col) {
      const unsigned long pixel = XGetPixel(image, col, row);
      target[col] = 0xFF000000u | channel(pixel, image->red_mask) << 16 |
                    channel(pixel, image->green_mask) << 8 | channel(pixel, image->blue_mask);
    }
  }
  XDestroyImage(image);
  return true;
}

void desktop_pointer_click(int32_t x, int32_t y) {
  Display* d = desktop_display();
  if (d == nullptr || !xtest_present) return;
  // The pointer moves, then button 1 is pressed and released. XSync waits until the server has
  // taken all three.
  XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
  XTestFakeButtonEvent(d, Button1, True, CurrentTime);
  XTestFakeButtonEvent(d, Button1, False, CurrentTime);
  XSync(d, False);
}

int32_t desktop_key_named(DesktopKey key) {
  // The order must match DesktopKey, since the enum's value indexes this table.
  static constexpr KeySym kKeysyms[] = {
      XK_Tab,  XK_BackSpace, XK_Return, XK_Control_L, XK_Shift_L, XK_Left, XK_Right, XK_Up,
      XK_Down, XK_Insert,    XK_Home,   XK_Delete,    XK_End,     XK_Next, XK_Prior,
  };
  Display* d = desktop_display();
  if (d == nullptr) return 0;
  // XKeysymToKeycode gives 0 for a keysym no key produces, which callers read as "none".
  return XKeysymToKeycode(d, kKeysyms[int(key)]);
}

int32_t desktop_key_for_char(uint8_t character, bool* shift) {
  *shift = false;
  Display* d = desktop_display();
  if (d == nullptr || character < 32 || character > 126) return 0;
  // The keysyms of the printable ASCII characters are their codes.
  const KeySym keysym = character;
  const KeyCode key = XKeysymToKeycode(d, keysym);
  if (key == 0) return 0;
  *shift = XkbKeycodeToKeysym(d, key, 0, 0) != keysym && XkbKeycodeToKeysym(d, key, 0, 1) == keysym;
  return key;
}

void desktop_key_send(int32_t key, bool down) {
  Display* d = desktop_display();
  // Keys of 0 or below, as returned by the lookups on failure, send nothing.
  if (d == nullptr || !xtest_present || key <= 0) return;
  XTestFakeKeyEvent(d, unsigned(key), down ? True : False, CurrentTime);
  XSync(d, False);
}
