// A fresh start-up screen for every test, and small helpers shared by the screen tests.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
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

// Runs change() while a stand-in frame builder runs beside it, as with the worker threads
// started: the builder grants the first hold asked for and waits for its release. The mode of
// the visible page when the hold was granted, or -1 when no hold was asked for.
inline int32_t run_beside_frame_builder(const std::function<void()>& change, bool* released) {
  threads_started = 1;
  std::atomic<int32_t> mode_at_grant{-1};
  std::atomic<bool> done{false};
  std::atomic<bool> let_go{false};
  std::thread builder([&] {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (frame_hold.load() != 1 && !done.load() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::yield();
    }
    if (frame_hold.load() != 1) return;
    mode_at_grant = visible_image->mode;
    frame_hold = 2;
    while (frame_hold.load() != 0 && std::chrono::steady_clock::now() < limit) {
      std::this_thread::yield();
    }
    let_go = frame_hold.load() == 0;
  });
  change();
  done = true;
  builder.join();
  threads_started = 0;
  *released = let_go;
  return mode_at_grant;
}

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
