// A fresh runtime with the start-up text screen, no key held, an empty frame ring and no memory
// block, for the memory, port and block tests; frame helpers as the frame tests have them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/conv_memory.h"
#include "core/run_state.h"
#include "display/frame_build.h"
#include "display/frame_ring.h"
#include "errors/errors.h"
#include "input/input_init.h"
#include "memory/conv_access.h"
#include "memory/mem_blocks.h"
#include "memory/ports.h"
#include "platform/key_state.h"
#include "screen/image.h"
#include "screen/screen_init.h"
#include "screen/screen_mode.h"
#include "strings/string_store.h"
#include "support/stores_init.h"

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_state_reset();
    stores_init_for_test();
    static const PlatformKeyState all_off;
    platform_key_state_set_for_test(&all_off);
    input_init();
    screen_init();
    memory_init();
    frame_ring_reset();
    frame_build_reset();
  }
  void TearDown() override { error_pending = 0; }

  // The pending error, cleared.
  static uint32_t take_error() {
    const uint32_t e = error_pending.load();
    error_pending = 0;
    attention_pending = 0;
    return e;
  }

  static void set_mode(int32_t mode) { screen_set(mode, 0, 0, 0, 0, kScreenModeGiven); }
  static Image* page() { return visible_image.get(); }
  // Builds once; true when a new frame was made.
  static bool build() {
    const int32_t before = newest_slot.load();
    build_frame();
    return newest_slot.load() != before;
  }
  static const FrameSlot& newest() { return FrameRing[newest_slot.load()]; }
  static uint32_t pixel(int32_t x, int32_t y) {
    return newest().pixels.load()[size_t(y) * newest().width.load() + x];
  }
};
