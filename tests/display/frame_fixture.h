// A fresh start-up screen and an empty frame ring for every frame test, and frame helpers.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/conv_memory.h"
#include "core/run_state.h"
#include "display/frame_build.h"
#include "display/frame_ring.h"
#include "errors/errors.h"
#include "screen/fonts.h"
#include "screen/image.h"
#include "screen/screen_init.h"
#include "screen/screen_mode.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_state_reset();
    conv_memory_reset();
    strings_init();
    screen_init();
    frame_ring_reset();
    frame_build_reset();
  }

  static void set_mode(int32_t mode) { screen_set(mode, 0, 0, 0, 0, kScreenModeGiven); }
  static Image* page() { return visible_image.get(); }
  static void print(const char* text) { print_string(string_literal_z(text), 0); }

  // Builds once; true when a new frame was made.
  static bool build() {
    const int32_t before = newest_slot.load();
    build_frame();
    return newest_slot.load() != before;
  }
  static FrameSlot& newest() { return FrameRing[newest_slot.load()]; }
  static std::vector<uint32_t> newest_pixels() {
    const FrameSlot& s = newest();
    const uint32_t* p = s.pixels.load();
    return std::vector<uint32_t>(p, p + size_t(s.width.load()) * s.height.load());
  }
  static uint32_t pixel(int32_t x, int32_t y) {
    return newest().pixels.load()[size_t(y) * newest().width.load() + x];
  }
  // The frame as built from scratch for the page as it is now.
  static std::vector<uint32_t> full_rebuild() {
    previous_frame_valid = 0;
    EXPECT_TRUE(build());
    return newest_pixels();
  }
  // Lets the window side let go of every frame but the newest.
  static void present_all() { frame_ring_supersede_older(); }

  static uint32_t colour(int32_t index) { return page()->palette->entry[index]; }
  static void set_cell(int32_t row, int32_t col, uint8_t code, uint8_t attr) {
    uint8_t* cell = page()->pixels + (size_t(row - 1) * page()->width + (col - 1)) * 2;
    cell[0] = code;
    cell[1] = attr;
  }
  // Glyph pixel of the 8x16 set: set or clear.
  static bool glyph_set(uint8_t code, int32_t x, int32_t y) {
    return font_glyph_rows(16, code)[y * 8 + x] != 0;
  }
};
