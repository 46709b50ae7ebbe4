// A fresh start-up screen for every drawing test, images of any mode as the destination, and
// pictures of pixels as text art for comparing with expected drawings.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/conv_memory.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "screen/image.h"
#include "screen/image_handles.h"
#include "screen/screen_init.h"
#include "screen/screen_mode.h"
#include "strings/string_store.h"

class GraphicsTest : public ::testing::Test {
 public:
  void SetUp() override {
    error_pending = 0;
    attention_pending = 0;
    conv_memory_reset();
    strings_init();
    screen_init();
  }
  void TearDown() override { error_pending = 0; }

  static void set_mode(int32_t mode) { screen_set(mode, 0, 0, 0, 0, kScreenModeGiven); }

  // Makes dest_image (and source_image) an image of the mode: the screen for the legacy modes,
  // a program image of w x h for 256 and 32, or for any mode when w is given.
  static Image* use_mode(int32_t mode, int32_t w = 0, int32_t h = 0) {
    if (w == 0 && mode != 256 && mode != 32) {
      set_mode(mode);
      return dest_image.get();
    }
    set_mode(12);
    const int32_t handle = image_new(w ? w : 64, h ? h : 32, mode, 1);
    dest_set(handle);
    source_set(handle);
    return dest_image.get();
  }

  static uint32_t take_error() { return error_pending.exchange(0); }

  static uint32_t px(const Image* img, int32_t x, int32_t y) {
    const size_t o = size_t(y) * img->width + x;
    if (img->pixel_bytes == 4) return reinterpret_cast<const uint32_t*>(img->pixels)[o];
    return img->pixels[o];
  }

  // Rows y1..y2 of columns x1..x2: '.' for colour 0, a digit or letter for 1-35 ('#' above),
  // rows ending in '\n'. 32-bit pixels show '.' for 0 and '#' for anything else.
  static std::string art(const Image* img, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    std::string s;
    for (int32_t y = y1; y <= y2; ++y) {
      for (int32_t x = x1; x <= x2; ++x) {
        const uint32_t v = px(img, x, y);
        if (v == 0)
          s += '.';
        else if (img->pixel_bytes == 4)
          s += '#';
        else if (v < 10)
          s += char('0' + v);
        else if (v < 36)
          s += char('a' + v - 10);
        else
          s += '#';
      }
      s += '\n';
    }
    return s;
  }

  // Pixels of the whole image holding the colour.
  static int64_t count(const Image* img, uint32_t colour) {
    int64_t n = 0;
    for (int32_t y = 0; y < img->height; ++y) {
      for (int32_t x = 0; x < img->width; ++x) n += px(img, x, y) == colour;
    }
    return n;
  }

  static void clear_pixels(Image* img) {
    std::memset(img->pixels, 0, size_t(img->width) * img->height * img->pixel_bytes);
  }
};

// A descriptor over bytes: the operations read only text and length.
inline StringDesc text_of(const std::string& s) {
  StringDesc d{};
  d.text = reinterpret_cast<uint8_t*>(const_cast<char*>(s.data()));
  d.length = int32_t(s.size());
  d.constant = 1;
  return d;
}
