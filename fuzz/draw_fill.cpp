// Flood fill on small random images with random borders, colours and tiles, checked against a
// plain breadth-first fill: the region gets the fill (or the tile's colour) and nothing else
// changes.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "errors/errors.h"
#include "fuzz_support.h"
#include "graphics/draw.h"
#include "graphics/view_world.h"
#include "screen/image.h"
#include "screen/image_handles.h"
#include "screen_fixture.h"

FUZZ_TARGET_STARTS_RUNTIME

namespace {

constexpr int32_t kModes[] = {1, 2, 9, 12, 13, 256, 32};

uint32_t at(const Image* img, int32_t x, int32_t y) {
  const size_t o = size_t(y) * img->width + x;
  if (img->pixel_bytes == 4) return reinterpret_cast<const uint32_t*>(img->pixels)[o];
  return img->pixels[o];
}

// The colour a tile gives pixel (x, y), decoded here without the runtime's decoder: modes 13
// and 256 a byte a pixel, eight to a row; mode 12 and 9 a byte per plane, four to a row.
uint32_t tile_colour(const Image* img, const std::string& tile, int32_t x, int32_t y) {
  const bool planar = img->mode == 12 || img->mode == 9;
  const size_t per_row = planar ? 4 : 8;
  const size_t rows = (tile.size() + per_row - 1) / per_row;
  const size_t row = size_t(y) % rows, col = size_t(x) % 8;
  auto byte = [&](size_t i) { return i < tile.size() ? uint8_t(tile[i]) : uint8_t(0); };
  if (!planar) return byte(row * 8 + col);
  uint32_t c = 0;
  for (size_t p = 0; p < 4; ++p) c |= uint32_t((byte(row * 4 + p) >> (7 - col)) & 1) << p;
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  screen_fresh();
  FuzzInput in(data, size);
  const int32_t mode = kModes[in.byte() % std::size(kModes)];
  // Half the images are wider than the 64 pixels the fill reads at a time.
  const uint8_t wide = in.byte();
  const int32_t width = wide < 128 ? 1 + wide % 48 : 49 + wide % 160;
  const int32_t height = 1 + in.byte() % 48;
  const uint8_t setup = in.byte();
  const int32_t handle = image_new(width, height, mode, 1);
  fuzz_check(fuzz_statement_end() == 0 && handle < -1, "a small image");
  dest_set(handle);
  Image* img = dest_image.get();
  img->blend_off = 1;  // colours land as given, so the check can name them
  // Pixels from a few colours, so that borders and regions both occur.
  const uint32_t palette[4] = {in.byte() & img->colour_mask, in.byte() & img->colour_mask,
                               in.byte() & img->colour_mask, in.byte() & img->colour_mask};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = palette[in.byte() % 4];
      const size_t o = size_t(y) * width + x;
      if (img->pixel_bytes == 4) {
        reinterpret_cast<uint32_t*>(img->pixels)[o] = c;
      } else {
        img->pixels[o] = uint8_t(c);
      }
    }
  }
  if (setup & 1) {
    view_set(float(in.byte() % width), float(in.byte() % height), float(in.byte() % width),
             float(in.byte() % height), 0, 0, kViewScreen);
  }
  const int32_t sx = in.byte() % (width + 4) - 2, sy = in.byte() % (height + 4) - 2;
  const uint32_t fill = in.byte() & img->colour_mask;
  const bool border_given = setup & 2;
  const uint32_t border = border_given ? palette[in.byte() % 4] : fill;
  const bool tiled = (setup & 4) && (mode == 12 || mode == 9 || mode == 13 || mode == 256);
  const std::string tile = tiled ? in.bytes(8 * 64) : std::string();
  fuzz_check(fuzz_statement_end() == 0, "set-up");

  const std::vector<uint8_t> before(img->pixels,
                                    img->pixels + size_t(width) * height * img->pixel_bytes);
  auto pixel_before = [&](int32_t x, int32_t y) {
    const size_t o = size_t(y) * width + x;
    if (img->pixel_bytes == 4) {
      uint32_t v;
      std::memcpy(&v, before.data() + o * 4, 4);
      return v;
    }
    return uint32_t(before[o]);
  };
  StringDesc* tile_text = fuzz_string(tile, true);
  const uint32_t edge = border_given ? border : tiled ? img->fg : fill;
  draw_fill(float(sx), float(sy), fill, tile_text, border, nullptr,
            (tiled ? kFillTileGiven : kFillColourGiven) | (border_given ? kFillBorderGiven : 0));
  const uint32_t code = fuzz_statement_end();
  const bool tile_ok =
      !tiled || (!tile.empty() && tile.size() <= (mode == 12 || mode == 9 ? 4u : 8u) * 64);
  fuzz_check(code == (tile_ok ? 0u : 5u), "fill raised " + std::to_string(code));

  // The reference: breadth first over the view, four neighbours, stopping at the border.
  std::vector<uint8_t> region(size_t(width) * height, 0);
  const int32_t cx1 = img->clip_x1, cy1 = img->clip_y1, cx2 = img->clip_x2, cy2 = img->clip_y2;
  std::vector<std::pair<int32_t, int32_t>> queue;
  auto visit = [&](int32_t x, int32_t y) {
    if (x < cx1 || x > cx2 || y < cy1 || y > cy2) return;
    if (region[size_t(y) * width + x] || pixel_before(x, y) == edge) return;
    region[size_t(y) * width + x] = 1;
    queue.push_back({x, y});
  };
  if (tile_ok) visit(sx, sy);
  for (size_t i = 0; i < queue.size(); ++i) {
    const auto [x, y] = queue[i];
    visit(x - 1, y), visit(x + 1, y), visit(x, y - 1), visit(x, y + 1);
  }
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t expected = !region[size_t(y) * width + x] ? pixel_before(x, y)
                                : tiled ? tile_colour(img, tile, x, y) & img->colour_mask
                                        : fill;
      fuzz_check(at(img, x, y) == expected, "pixel " + std::to_string(x) + "," + std::to_string(y) +
                                                " is " + std::to_string(at(img, x, y)) + ", not " +
                                                std::to_string(expected));
    }
  }
  return 0;
}
