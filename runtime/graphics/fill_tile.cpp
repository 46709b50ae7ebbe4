// Decoding fill tiles by mode. Tiles are anchored to the image: pixel (x, y) takes column
// x mod 8 of row y mod rows, as the pattern lay in the legacy screen memory.
#include "graphics/fill_tile.h"

#include "screen/image.h"

namespace {

bool planar(const Image* img) {
  switch (img->mode) {
    case 7:
    case 8:
    case 9:
    case 10:
    case 12:
      return true;
    default:
      return false;
  }
}

}  // namespace

int32_t tile_row_bytes(const Image* img) {
  if (img->pixel_bytes == 4) return 4 * kTileWidth;
  if (planar(img)) return img->pixel_bits;
  if (img->pixel_bits >= 8) return kTileWidth;
  return 1;
}

bool tile_decode(const Image* img, const uint8_t* bytes, int64_t length, Tile* tile) {
  const int32_t per_row = tile_row_bytes(img);
  if (length <= 0 || length > int64_t(per_row) * kTileMaxRows) return false;
  tile->rows = int32_t((length + per_row - 1) / per_row);
  auto byte = [&](int64_t i) -> uint32_t { return i < length ? bytes[i] : 0; };
  for (int32_t r = 0; r < tile->rows; ++r) {
    const int64_t at = int64_t(r) * per_row;
    for (int32_t col = 0; col < kTileWidth; ++col) {
      uint32_t colour = 0;
      if (img->pixel_bytes == 4) {
        for (int k = 0; k < 4; ++k) colour |= byte(at + col * 4 + k) << (8 * k);
      } else if (planar(img)) {
        for (int32_t p = 0; p < per_row; ++p) colour |= ((byte(at + p) >> (7 - col)) & 1) << p;
      } else if (img->pixel_bits >= 8) {
        colour = byte(at + col);
      } else if (img->pixel_bits == 2) {
        // Four pixels of two bits to a byte: the pattern repeats after four columns.
        colour = (byte(at) >> (6 - 2 * (col % 4))) & 3;
      } else {
        colour = (byte(at) >> (7 - col)) & 1;
      }
      tile->colour[r][col] = img->pixel_bytes == 4 ? colour : colour & img->colour_mask;
    }
  }
  return true;
}
