// A fresh start-up screen for every test, and small helpers shared by the screen tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/conv_memory.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "screen/image.h"
#include "screen/screen_dump.h"
#include "screen/screen_init.h"
#include "screen/screen_mode.h"
#include "strings/string_store.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    error_pending = 0;
    attention_pending = 0;
    conv_memory_reset();
    screen_init();
  }
  void TearDown() override { error_pending = 0; }

  static void set_mode(int32_t mode) { screen_set(mode, 0, 0, 0, 0, kScreenModeGiven); }

  // The code of the pending error, cleared for the next step of the test.
  static uint32_t take_error() { return error_pending.exchange(0); }

  static Image* dest() { return dest_image.get(); }
  static Image* page(int32_t n) { return image_at(page_slot(n)); }

  // Byte of a 1-byte image, or the character of a text cell.
  static uint8_t pixel(const Image* img, int32_t x, int32_t y) {
    return img->pixels[(size_t(y) * img->width + x) * img->pixel_bytes];
  }
  static uint8_t cell_char(const Image* img, int32_t row, int32_t col) {
    return img->pixels[(size_t(row - 1) * img->width + (col - 1)) * 2];
  }
  static uint8_t cell_attr(const Image* img, int32_t row, int32_t col) {
    return img->pixels[(size_t(row - 1) * img->width + (col - 1)) * 2 + 1];
  }
};

// A descriptor over a literal: the text operations read only text and length.
inline StringDesc text_of(const char* s) {
  StringDesc d{};
  d.text = reinterpret_cast<uint8_t*>(const_cast<char*>(s));
  d.length = int32_t(std::strlen(s));
  d.constant = 1;
  return d;
}
inline StringDesc text_of(const std::string& s) {
  StringDesc d{};
  d.text = reinterpret_cast<uint8_t*>(const_cast<char*>(s.data()));
  d.length = int32_t(s.size());
  d.constant = 1;
  return d;
}
