// The colour rules shared by image copies and textured triangles: where texels come from,
// what a palette texel becomes on a 32-bit image, the key colour, and blending.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/canvas.h"

struct Image;

// The pixels a copy reads: an image, or a snapshot of part of it when it is also the target.
struct TexelSource {
  const uint8_t* pixels = nullptr;
  int32_t width = 0, height = 0;  // rows of width texels follow each other
  bool wide = false;              // 0xAARRGGBB texels; palette indices otherwise
  int32_t key = -1;               // transparent index of a palette source, -1 for none
  uint32_t lut[256] = {};         // a palette index as 0xAARRGGBB: opaque, the key clear
};

struct Transfer {
  Canvas canvas;  // the target, clipped to its view
  TexelSource src;
  bool smooth = false;  // interpolate: only on 32-bit targets
};

// Prepares a copy from src to dst: false with error 5 raised for a text image on either side or
// a 32-bit source with a palette target. smooth is kept only for 32-bit targets.
bool transfer_open(Transfer* t, Image* dst, Image* src, bool smooth);
// Reads the texels of the rectangle (inside the source) from a snapshot instead, so the copy
// may overwrite them; the rectangle's corner becomes texel (0, 0).
void transfer_snapshot(Transfer* t, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Raw texel (an index or 0xAARRGGBB) at a pixel inside the source.
inline uint32_t texel_at(const TexelSource& s, int32_t x, int32_t y) {
  const size_t o = size_t(y) * s.width + x;
  return s.wide ? reinterpret_cast<const uint32_t*>(s.pixels)[o] : s.pixels[o];
}
// Bilinear sample at texel coordinates (u, v) (texel centres at whole numbers, clamped to the
// source), as 0xAARRGGBB.
uint32_t texel_smooth(const TexelSource& s, double u, double v);

// Writes n raw texels to row y of the target from column x (inside the view): palette indices
// are masked or looked up, the key left out, 32-bit texels blended unless blend_off.
void transfer_write_raw(const Transfer& t, int64_t x, int64_t y, const uint32_t* texels, int32_t n);
// Writes n interpolated 0xAARRGGBB colours (32-bit target): blended unless blend_off.
void transfer_write_argb(const Transfer& t, int64_t x, int64_t y, const uint32_t* colours,
                         int32_t n);

// Blends n colours over the pixels as the 32-bit images do (the blend tables' rounding).
void blend_span(uint32_t* dst, const uint32_t* src, int32_t n);

// A reusable buffer of at least n elements (kept for the run).
uint32_t* scratch_words(size_t n);
int32_t* scratch_map(size_t n);
