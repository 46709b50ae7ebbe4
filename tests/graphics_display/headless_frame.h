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

// The frame's pixels as 0xRRGGBB, rows top first.
inline std::vector<uint32_t> headless_frame(void (*scene)()) {
  conv_memory_reset();
  strings_init();
  screen_init();
  frame_ring_reset();
  frame_build_reset();
  scene();
  build_frame();
  const FrameSlot& slot = FrameRing[newest_slot.load()];
  std::vector<uint32_t> out(slot.pixels.load(),
                            slot.pixels.load() + size_t(slot.width) * slot.height);
  for (uint32_t& p : out) p &= 0xFFFFFF;
  return out;
}
