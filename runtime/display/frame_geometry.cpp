// Window proportions in resize mode and the full-screen letterbox.
#include "display/frame_geometry.h"

#include <cstdlib>

WindowSize proportional_window(int32_t width, int32_t height, int32_t previous_width,
                               int32_t previous_height, int32_t frame_width, int32_t frame_height) {
  // From the exact ratio: 800 wide over a 640 x 400 frame gives 500 high, not the 499 that the
  // rounded float ratio 1.6 would truncate to.
  const int32_t dw = width - previous_width, dh = height - previous_height;
  WindowSize size{width, height};
  if (dh == 0 || (dw != 0 && std::abs(dh) < std::abs(dw))) {
    size.height = int32_t(int64_t(width) * frame_height / frame_width);
  } else {
    size.width = int32_t(int64_t(height) * frame_width / frame_height);
  }
  if (size.width < 1) size.width = 1;
  if (size.height < 1) size.height = 1;
  return size;
}

Letterbox letterbox_for(int32_t tw, int32_t th, int32_t fw, int32_t fh) {
  Letterbox box;
  const float a = float(tw) / float(th), f = float(fw) / float(fh);
  box.scale_x = float(fw) / float(tw);
  box.scale_y = float(fh) / float(th);
  box.limit_x = tw - 1;
  box.limit_y = th - 1;
  if (a == f) return box;
  box.on = true;
  box.sides = a > f;
  box.x1 = tw;
  box.y1 = th;
  if (box.sides) {
    const int32_t w = int32_t(float(th) * f);
    box.x0 = tw / 2 - w / 2;
    box.x1 = box.x0 + w;
    box.offset_x = -box.x0;
    box.scale_x = float(fw) / float(w);
    box.limit_x = w - 1;
  } else {
    const int32_t h = int32_t(float(tw) / f);
    box.y0 = th / 2 - h / 2;
    box.y1 = box.y0 + h;
    box.offset_y = -box.y0;
    box.scale_y = float(fh) / float(h);
    box.limit_y = h - 1;
  }
  return box;
}
