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
  target.usable = window_takes_frames(dpy, window, &target.screen, &target.depth);
}

}  // namespace

bool window_takes_frames(Display* dpy, Window window, int* screen, int* depth) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(dpy, window, &attributes) == 0 || !pixels_fit(dpy, attributes)) {
    return false;
  }
  *screen = XScreenNumberOfScreen(attributes.screen);
  *depth = attributes.depth;
  return true;
}

bool frame_image(XImage& image, int32_t fw, int32_t fh, const uint32_t* pixels, int depth) {
  image = XImage{};
  image.width = fw;
  image.height = fh;
  image.format = ZPixmap;
  // Xlib only reads the pixels (it copies them where the server's byte order differs).
  image.data = reinterpret_cast<char*>(const_cast<uint32_t*>(pixels));
  image.byte_order = kNativeOrder;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = kNativeOrder;
  image.bitmap_pad = 32;
  image.depth = depth;
  image.bytes_per_line = fw * 4;
  image.bits_per_pixel = 32;
  image.red_mask = 0xFF0000;
  image.green_mask = 0xFF00;
  image.blue_mask = 0xFF;
  return XInitImage(&image) != 0;
}

void fill_around(Display* dpy, Window window, GC gc, int32_t x, int32_t y, int32_t w, int32_t h,
                 int32_t ww, int32_t wh) {
  if (ww < 1 || wh < 1) return;
  XSetForeground(dpy, gc, 0);  // black in a visual that takes frames
  XRectangle bars[4];
  int n = 0;
  const auto bar = [&](int32_t bx, int32_t by, int32_t bw, int32_t bh) {
    if (bw > 0 && bh > 0) bars[n++] = XRectangle{short(bx), short(by), uint16_t(bw), uint16_t(bh)};
  };
  const int32_t right = std::min(x + w, ww), bottom = std::min(y + h, wh);
  bar(0, 0, ww, y);                                                 // above
  bar(0, bottom, ww, wh - bottom);                                  // below
  bar(0, std::max(y, 0), x, bottom - std::max(y, 0));               // left
  bar(right, std::max(y, 0), ww - right, bottom - std::max(y, 0));  // right
  if (n > 0) XFillRectangles(dpy, window, gc, bars, n);
}

bool present_direct(Display* dpy, Window window, int32_t fw, int32_t fh, const uint32_t* pixels,
                    int32_t ww, int32_t wh) {
  return present_direct_at(dpy, window, fw, fh, pixels, 0, 0, ww, wh);
}

bool present_direct_at(Display* dpy, Window window, int32_t fw, int32_t fh, const uint32_t* pixels,
                       int32_t x, int32_t y, int32_t ww, int32_t wh) {
  if (dpy == nullptr || window == 0 || fw <= 0 || fh <= 0) return false;
  if (dpy != target.dpy || window != target.window) target_set(dpy, window);
  if (!target.usable) return false;
  XImage image;
  if (!frame_image(image, fw, fh, pixels, target.depth)) return false;
  GC gc = DefaultGC(dpy, target.screen);
  XPutImage(dpy, window, gc, &image, 0, 0, x, y, unsigned(fw), unsigned(fh));
  fill_around(dpy, window, gc, x, y, fw, fh, ww, wh);
  XFlush(dpy);
  return true;
}
