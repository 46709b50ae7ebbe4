// The drawing language over arbitrary bytes, on a small image of any graphics mode with a view,
// world coordinates and a cursor taken from the input: only error 5 may come of it, and the
// image, its graphics state and its cursor stay sane.
#include <cmath>
#include <cstring>
#include <string>

#include "errors/errors.h"
#include "fuzz_support.h"
#include "graphics/draw_commands.h"
#include "graphics/view_world.h"
#include "screen/image.h"
#include "screen/image_handles.h"
#include "screen_fixture.h"

// Builds a small image in a mode and size taken from the input, then, as the setup byte's bits
// ask, a view, world coordinates and a pen position. The rest of the input runs as one
// drawing-command string. Afterwards only errors 0 or 5 may have been raised, the pen must be
// finite, the clip rectangle must lie inside the image, the world scales must be finite and
// nonzero, and the turn angle and step scale must stay in range. In one-byte modes every pixel and
// the drawing colour must fit the mode's colour mask.
FUZZ_TARGET_STARTS_RUNTIME

namespace {

constexpr int32_t kModes[] = {1, 2, 7, 8, 9, 10, 11, 12, 13, 256, 32};

float any_float(FuzzInput& in) {
  const int32_t bits = in.int32();
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  screen_fresh();
  FuzzInput in(data, size);
  const int32_t mode = kModes[in.byte() % std::size(kModes)];
  const int32_t width = 1 + in.byte() % 96, height = 1 + in.byte() % 64;
  const uint8_t setup = in.byte();
  const int32_t handle = image_new(width, height, mode, 1);
  // A new image's handle must be below -1 and raise nothing.
  fuzz_check(fuzz_statement_end() == 0 && handle < -1, "a small image");
  dest_set(handle);
  Image* img = dest_image.get();
  if (setup & 1) {
    // Each corner is a byte taken modulo the width or height, so it lies inside the image.
    view_set(float(in.byte() % width), float(in.byte() % height), float(in.byte() % width),
             float(in.byte() % height), in.byte(), in.byte(), setup >> 4);
  }
  // Raw bits give any float, including NaN and infinities.
  if (setup & 2) world_set(any_float(in), any_float(in), any_float(in), any_float(in), setup >> 7);
  if (setup & 4) {
    // small(200) is mostly 0 to 200, less one when bit 7 is set; for example byte 0xC8 gives 199.
    // Byte 0xFF reads a full 32-bit value instead.
    img->pen_x = float(in.small(200));
    img->pen_y = float(in.small(200));
  }
  // Errors from the setup are dropped, so only the drawing's own error is judged.
  fuzz_statement_end();
  const std::string text = in.rest();
  StringDesc* d = fuzz_string(text, true);
  draw_commands(d);
  const uint32_t code = fuzz_statement_end();
  fuzz_check(code == 0 || code == 5, "drawing raised " + std::to_string(code));

  // The destination is read again, so the checks see the image as it is after drawing.
  img = dest_image.get();
  fuzz_check(std::isfinite(img->pen_x) && std::isfinite(img->pen_y), "the cursor is finite");
  fuzz_check(img->clip_x1 >= 0 && img->clip_x1 <= img->clip_x2 && img->clip_x2 < img->width &&
                 img->clip_y1 >= 0 && img->clip_y1 <= img->clip_y2 && img->clip_y2 < img->height,
             "the view lies inside the image");
  fuzz_check(img->coord_mode <= 2 && std::isfinite(img->scale_x) && std::isfinite(img->scale_y) &&
                 img->scale_x != 0 && img->scale_y != 0,
             "world coordinates usable");
  fuzz_check(img->turn_angle >= -360 && img->turn_angle <= 360, "turn angle in range");
  fuzz_check(img->step_scale >= 0.25 && img->step_scale <= 255.0 / 4, "step scale in range");
  // 32-bit pixels carry no colour-mask rule, so only one-byte images are scanned.
  if (img->pixel_bytes == 1) {
    for (size_t i = 0; i < size_t(width) * height; ++i) {
      fuzz_check(img->pixels[i] <= img->colour_mask, "pixels hold colours of the mode");
    }
    fuzz_check(img->last_draw_colour <= img->colour_mask, "drawing colour of the mode");
  }
  return 0;
}
