// Frames scaled by the X server's Render extension.
#include "display/present_scaled.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include "display/present_direct.h"

namespace {

// The window last drawn to and the server objects kept for it. A pixmap follows the frame's
// size. Objects of a window left behind (full screen and back) are not freed: the window may be
// gone, and freeing would then be an error of the connection.
struct ScaledTarget {
  Display* dpy = nullptr;
  Window window = 0;
  bool usable = false;
  int depth = 0;
  Picture window_picture = 0;
  Pixmap pixmap = 0;
  GC pixmap_gc = nullptr;
  GC window_gc = nullptr;
  Picture frame_picture = 0;
  int32_t width = 0, height = 0;
};
ScaledTarget target;

void target_set(Display* dpy, Window window) {
  target = ScaledTarget{};
  target.dpy = dpy;
  target.window = window;
  int screen = 0, event_base = 0, error_base = 0;
  if (!window_takes_frames(dpy, window, &screen, &target.depth)) return;
  if (!XRenderQueryExtension(dpy, &event_base, &error_base)) return;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(dpy, window, &attributes) == 0) return;
  XRenderPictFormat* format = XRenderFindVisualFormat(dpy, attributes.visual);
  if (format == nullptr) return;
  target.window_picture = XRenderCreatePicture(dpy, window, format, 0, nullptr);
  target.window_gc = XCreateGC(dpy, window, 0, nullptr);
  target.usable = target.window_picture != 0 && target.window_gc != nullptr;
}

// The pixmap the frame goes into, made again when the frame's size changed.
bool frame_pixmap(int32_t fw, int32_t fh) {
  if (target.pixmap != 0 && target.width == fw && target.height == fh) return true;
  Display* dpy = target.dpy;
  if (target.pixmap != 0) {
    XRenderFreePicture(dpy, target.frame_picture);
    XFreeGC(dpy, target.pixmap_gc);
    XFreePixmap(dpy, target.pixmap);
    target.pixmap = 0;
  }
  XRenderPictFormat* format = XRenderFindStandardFormat(dpy, PictStandardRGB24);
  if (format == nullptr) return false;
  target.pixmap =
      XCreatePixmap(dpy, target.window, unsigned(fw), unsigned(fh), unsigned(target.depth));
  target.pixmap_gc = XCreateGC(dpy, target.pixmap, 0, nullptr);
  // Edges repeat outward, so that smoothing near them does not blend in black.
  XRenderPictureAttributes attributes{};
  attributes.repeat = RepeatPad;
  target.frame_picture = XRenderCreatePicture(dpy, target.pixmap, format, CPRepeat, &attributes);
  target.width = fw;
  target.height = fh;
  return true;
}

}  // namespace

bool present_scaled(Display* dpy, Window window, int32_t fw, int32_t fh, const uint32_t* pixels,
                    const ScaledPlacement& p, int32_t ww, int32_t wh) {
  if (dpy == nullptr || window == 0 || fw <= 0 || fh <= 0 || p.width <= 0 || p.height <= 0)
    return false;
  if (dpy != target.dpy || window != target.window) target_set(dpy, window);
  if (!target.usable) return false;
  XImage image;
  if (!frame_image(image, fw, fh, pixels, target.depth) || !frame_pixmap(fw, fh)) return false;
  XPutImage(dpy, target.pixmap, target.pixmap_gc, &image, 0, 0, 0, 0, unsigned(fw), unsigned(fh));
  // The transform takes a window pixel to the frame: frame pixels per window pixel. For a whole
  // multiple k that is 1/k, rounded down in 16.16 fixed point; the error stays far below the
  // sixth of a frame pixel that nearest sampling would need to pick a neighbour.
  XTransform transform{};
  transform.matrix[0][0] = XDoubleToFixed(double(fw) / double(p.width));
  transform.matrix[1][1] = XDoubleToFixed(double(fh) / double(p.height));
  transform.matrix[2][2] = XDoubleToFixed(1.0);
  XRenderSetPictureTransform(dpy, target.frame_picture, &transform);
  XRenderSetPictureFilter(dpy, target.frame_picture, p.smooth ? FilterBilinear : FilterNearest,
                          nullptr, 0);
  XRenderComposite(dpy, PictOpSrc, target.frame_picture, 0, target.window_picture, 0, 0, 0, 0, p.x,
                   p.y, unsigned(p.width), unsigned(p.height));
  fill_around(dpy, window, target.window_gc, p.x, p.y, p.width, p.height, ww, wh);
  XFlush(dpy);
  return true;
}
