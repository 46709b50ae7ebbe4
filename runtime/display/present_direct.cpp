// Frames put to the window with core X requests.
#include "display/present_direct.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <bit>

namespace {

// What the last window asked about allows; a new window (full screen and back) is asked again.
// Nothing of the connection is kept but its screen's default GC, which no other part of the
// program draws with.
struct DirectTarget {
  Display* dpy = nullptr;
  Window window = 0;
  int screen = 0;
  int depth = 0;
  bool usable = false;
};
DirectTarget target;

constexpr int kNativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

bool pixels_fit(Display* dpy, const XWindowAttributes& attributes) {
  const Visual* v = attributes.visual;
  if (v == nullptr || v->c_class != TrueColor || v->red_mask != 0xFF0000 ||
      v->green_mask != 0xFF00 || v->blue_mask != 0xFF) {
    return false;
  }
  // A depth-32 visual has an alpha channel a compositor would blend with: frames carry none.
  if (attributes.depth != 24) return false;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count);
  bool fit = false;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == attributes.depth) fit = formats[i].bits_per_pixel == 32;
  }
  if (formats != nullptr) XFree(formats);
  return fit;
}

void target_set(Display* dpy, Window window) {
  target = DirectTarget{};
  target.dpy = dpy;
  target.window = window;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(dpy, window, &attributes) == 0 || !pixels_fit(dpy, attributes)) {
    return;
  }
  target.screen = XScreenNumberOfScreen(attributes.screen);
  target.depth = attributes.depth;
  target.usable = true;
}

}  // namespace

bool present_direct(Display* dpy, Window window, int32_t fw, int32_t fh, const uint32_t* pixels,
                    int32_t ww, int32_t wh) {
  if (dpy == nullptr || window == 0 || fw <= 0 || fh <= 0) return false;
  if (dpy != target.dpy || window != target.window) target_set(dpy, window);
  if (!target.usable) return false;
  XImage image{};
  image.width = fw;
  image.height = fh;
  image.format = ZPixmap;
  // Xlib only reads the pixels (it copies them where the server's byte order differs).
  image.data = reinterpret_cast<char*>(const_cast<uint32_t*>(pixels));
  image.byte_order = kNativeOrder;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = kNativeOrder;
  image.bitmap_pad = 32;
  image.depth = target.depth;
  image.bytes_per_line = fw * 4;
  image.bits_per_pixel = 32;
  image.red_mask = 0xFF0000;
  image.green_mask = 0xFF00;
  image.blue_mask = 0xFF;
  if (XInitImage(&image) == 0) return false;
  GC gc = DefaultGC(dpy, target.screen);
  XPutImage(dpy, window, gc, &image, 0, 0, 0, 0, unsigned(fw), unsigned(fh));
  if ((ww > fw || wh > fh) && ww > 0 && wh > 0) {
    XSetForeground(dpy, gc, 0);  // black in such a visual
    if (ww > fw) XFillRectangle(dpy, window, gc, fw, 0, unsigned(ww - fw), unsigned(wh));
    if (wh > fh)
      XFillRectangle(dpy, window, gc, 0, fh, unsigned(std::min(fw, ww)), unsigned(wh - fh));
  }
  XFlush(dpy);
  return true;
}
