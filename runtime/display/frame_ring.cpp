// Frame ring bookkeeping: taking, recycling and freeing frame buffers.
#include "display/frame_ring.h"

#include <cstdlib>

#include "core/run_state.h"
#include "display/present_wake.h"
#include "platform/exit.h"

// Index 0 is the "none" value of oldest_slot and newest_slot, so the array has one more entry than
// the ring; the loop in frame_ring_reset also clears that unused entry.
FrameSlot FrameRing[kFrameSlots + 1];
std::atomic<int32_t> oldest_slot{0};
std::atomic<int32_t> newest_slot{0};

namespace {

// The exchange leaves nullptr behind, so frame_slot_take sees the slot as empty. Freeing it a
// second time is free(nullptr), which does nothing.
void free_buffer(FrameSlot& slot) {
  std::free(slot.pixels.exchange(nullptr, kRelaxed));
}

// Counts back four slots from newest, wrapping below 1. For example, newest 2 covers slots 2, 1,
// 64 and 63.
bool protected_slot(int32_t slot, int32_t newest) {
  for (int i = 0; i < 4; ++i) {
    if (slot == newest) return true;
    newest = frame_slot_prev(newest);
  }
  return false;
}

}  // namespace

void frame_ring_reset() {
  for (FrameSlot& slot : FrameRing) {
    free_buffer(slot);
    slot.width.store(0, kRelaxed);
    slot.height.store(0, kRelaxed);
    slot.bytes.store(0, kRelaxed);
    slot.superseded.store(0, kRelaxed);
    slot.shown.store(0, kRelaxed);
  }
  oldest_slot.store(0, kRelaxed);
  newest_slot.store(0, kRelaxed);
}

// Frees only an unbroken run from the oldest slot. It stops at the first slot that is still among
// the newest four or not yet superseded, and stores oldest_slot after each free so it always names
// the first slot that still holds a buffer.
void frame_ring_release_superseded() {
  int32_t oldest = oldest_slot.load(kRelaxed);
  if (oldest == 0) return;
  const int32_t newest = newest_slot.load(kRelaxed);
  // The acquire pairs with the window's release: its reads of the buffer are over.
  while (!protected_slot(oldest, newest) &&
         FrameRing[oldest].superseded.load(std::memory_order_acquire)) {
    free_buffer(FrameRing[oldest]);
    oldest = frame_slot_next(oldest);
    oldest_slot.store(oldest, kRelaxed);
  }
}

// An oldest of 1 counts as 65 so that a newest of 64 wraps to it. With oldest 5 and newest 4 the
// ring is full. An empty ring (both 0) is never full.
bool frame_ring_full() {
  int32_t oldest = oldest_slot.load(kRelaxed);
  if (oldest == 1) oldest = kFrameSlots + 1;
  return newest_slot.load(kRelaxed) + 1 == oldest;
}

int32_t frame_slot_take(int32_t width, int32_t height) {
  const int32_t newest = newest_slot.load(kRelaxed);
  // On the first frame newest is 0, and frame_slot_next(0) gives 1.
  const int32_t n = frame_slot_next(newest);
  FrameSlot& slot = FrameRing[n];
  if (slot.pixels.load(kRelaxed) != nullptr) platform_exit(9090);
  // Four bytes per pixel; 640x400 gives 1,024,000.
  const int32_t bytes = width * height * 4;
  slot.width.store(width, kRelaxed);
  slot.height.store(height, kRelaxed);
  slot.bytes.store(bytes, kRelaxed);
  slot.superseded.store(0, kRelaxed);
  slot.shown.store(0, kRelaxed);
  const int32_t oldest = oldest_slot.load(kRelaxed);
  FrameSlot& old = FrameRing[oldest];
  // Reuse needs the same byte count, not the same shape, and never takes the newest slot, which
  // the window may still be showing. The slot that gives up its buffer is now empty, so oldest
  // moves past it.
  if (oldest != 0 && oldest != newest && old.superseded.load(std::memory_order_acquire) &&
      old.bytes.load(kRelaxed) == bytes) {
    slot.pixels.store(old.pixels.exchange(nullptr, kRelaxed), kRelaxed);
    oldest_slot.store(frame_slot_next(oldest), kRelaxed);
  } else {
    slot.pixels.store(static_cast<uint32_t*>(std::malloc(size_t(bytes))), kRelaxed);
  }
  return n;
}

// The release store of newest_slot publishes the slot's fields written in frame_slot_take and the
// filled pixels to the window's acquire load. The first commit also starts the ring's oldest.
void frame_ring_commit(int32_t slot) {
  previous_frame_valid.store(1, kRelaxed);
  newest_slot.store(slot, std::memory_order_release);
  if (oldest_slot.load(kRelaxed) == 0) oldest_slot.store(slot, kRelaxed);
  // The window shows it now rather than at some later tick.
  present_wake();
}

void frame_ring_supersede_older() {
  const int32_t newest = newest_slot.load(std::memory_order_acquire);
  int32_t slot = oldest_slot.load(kRelaxed);
  if (slot == 0) return;
  // The guard ends the walk after 64 steps even if newest is never reached from oldest. Each
  // release store pairs with the acquire in frame_ring_release_superseded and frame_slot_take.
  for (int guard = 0; slot != newest && guard < kFrameSlots; ++guard) {
    FrameRing[slot].superseded.store(1, std::memory_order_release);
    slot = frame_slot_next(slot);
  }
}
