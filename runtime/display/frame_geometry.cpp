// Whole-number scales, window proportions in resize mode and the full-screen letterbox.
#include "display/frame_geometry.h"

#include <algorithm>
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

ScaledPlacement scaled_placement(int32_t ww, int32_t wh, int32_t fw, int32_t fh) {
  ScaledPlacement p;
  if (ww < 1 || wh < 1 || fw < 1 || fh < 1) {
    p.width = std::max(fw, 1);
    p.height = std::max(fh, 1);
    return p;
  }
  const int32_t k = std::min(ww / fw, wh / fh);
  if (k >= 1) {
    p.multiple = k;
    p.width = fw * k;  // at most the window's width: no overflow
    p.height = fh * k;
  } else {
    p.multiple = 0;
    p.smooth = true;
    // The side that limits: the window is relatively narrower than the frame, or not.
    if (int64_t(ww) * fh <= int64_t(wh) * fw) {
      p.width = ww;
      p.height = int32_t(std::max<int64_t>(1, int64_t(ww) * fh / fw));
    } else {
      p.height = wh;
      p.width = int32_t(std::max<int64_t>(1, int64_t(wh) * fw / fh));
    }
  }
  p.x = (ww - p.width) / 2;
  p.y = (wh - p.height) / 2;
  return p;
}

int32_t multiple_fitting(int32_t aw, int32_t ah, int32_t fw, int32_t fh) {
  if (aw < 1 || ah < 1 || fw < 1 || fh < 1) return 1;
  return std::max(1, std::min(aw / fw, ah / fh));
}

int32_t frame_coordinate(int32_t value, int32_t origin, int32_t extent, int32_t frame_size) {
  if (extent < 1 || frame_size < 1) return value;
  const int64_t scaled = (int64_t(value) - origin) * frame_size;
  int64_t f = scaled / extent;
  if (scaled % extent != 0 && scaled < 0) --f;  // down, not toward zero
  return int32_t(std::clamp<int64_t>(f, 0, frame_size - 1));
}
