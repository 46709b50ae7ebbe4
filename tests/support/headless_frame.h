// The frame the runtime builds for a picture, in process, without threads or window: what the
// real window must show.
#pragma once
#include <cstdint>
#include <vector>

#include "core/conv_memory.h"
#include "display/frame_build.h"
#include "display/frame_ring.h"
#include "screen/screen_init.h"
#include "strings/string_store.h"

struct HeadlessFrame {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, rows top first
};

// Fresh stores and screen, the scene drawn, one frame built.
inline HeadlessFrame headless_frame(void (*scene)()) {
  conv_memory_reset();
  strings_init();
  screen_init();
  frame_ring_reset();
  frame_build_reset();
  scene();
  build_frame();
  const FrameSlot& slot = FrameRing[newest_slot.load()];
  HeadlessFrame f;
  f.width = slot.width;
  f.height = slot.height;
  f.pixels.assign(slot.pixels.load(), slot.pixels.load() + size_t(f.width) * f.height);
  for (uint32_t& p : f.pixels) p &= 0xFFFFFF;
  return f;
}
