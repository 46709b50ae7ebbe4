// The ring of finished 32-bit frames between the frame builder and the window.
#pragma once
#include <atomic>
#include <cstdint>

// One finished frame: width x height pixels 0xAARRGGBB, rows top first. The builder fills a
// slot before it publishes it as newest_slot (release); the window reads it after an acquire
// load of newest_slot and marks it shown, and superseded once a newer frame exists.
struct FrameSlot {
  std::atomic<uint32_t*> pixels{nullptr};
  std::atomic<int32_t> width{0};
  std::atomic<int32_t> height{0};
  std::atomic<int32_t> bytes{0};
  std::atomic<uint8_t> superseded{0};
  std::atomic<uint8_t> shown{0};
};

// Slot 0 is never used; slots 1-64 form the ring (after 64 comes 1).
constexpr int32_t kFrameSlots = 64;
extern FrameSlot FrameRing[kFrameSlots + 1];
// First slot still holding a buffer, and the most recent finished frame; 0 until the first.
extern std::atomic<int32_t> oldest_slot;
extern std::atomic<int32_t> newest_slot;

inline int32_t frame_slot_next(int32_t slot) {
  return slot == kFrameSlots ? 1 : slot + 1;
}
inline int32_t frame_slot_prev(int32_t slot) {
  return slot <= 1 ? kFrameSlots : slot - 1;
}

// Empties the ring, freeing every buffer (start-up, and tests between cases).
void frame_ring_reset();

// Frees the buffers of superseded slots from the oldest on; the newest four are kept, so the
// frame being presented is never freed under the window.
void frame_ring_release_superseded();

// True when every slot holds a frame the window has not let go of.
bool frame_ring_full();

// Takes the slot after the newest for a width x height frame and gives it a buffer, reusing
// the oldest slot's when that one is superseded and of the same size. A slot that should be
// empty but holds a buffer means broken bookkeeping: the process ends with status 9090.
int32_t frame_slot_take(int32_t width, int32_t height);

// Publishes a filled slot as the newest frame.
void frame_ring_commit(int32_t slot);

// Window side: marks every slot from the oldest up to, not including, the newest superseded.
void frame_ring_supersede_older();
