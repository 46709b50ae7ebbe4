// Fill tiles: a pattern 8 pixels wide and 1 to 64 rows high, given as a string laid out as the
// image's mode keeps its pixels.
#pragma once
#include <cstdint>

struct Image;

constexpr int32_t kTileMaxRows = 64;
constexpr int32_t kTileWidth = 8;

struct Tile {
  int32_t rows = 0;
  uint32_t colour[kTileMaxRows][kTileWidth];  // as the image stores them
};

// Bytes of one tile row on the image: one per plane (modes 7-10, 12), one packed byte
// (modes 1, 2, 11), one per pixel (13, 256), four per pixel (32).
int32_t tile_row_bytes(const Image* img);
// Decodes a tile; false (nothing raised) when it is empty or longer than 64 rows. A short last
// row reads as zero bytes.
bool tile_decode(const Image* img, const uint8_t* bytes, int64_t length, Tile* tile);
