// Memory blocks: the lock pool, making and freeing blocks, and the state checks.
#include "memory/mem_blocks.h"

#include <cstdlib>

#include "errors/errors.h"
#include "memory/mem_check.h"
#include "screen/image.h"
#include "screen/screen_mode.h"
#include "strings/string_store.h"

namespace {

constexpr int32_t kLockPoolExhausted = 516;  // fatal "Out of memory"
// Locks come in calloc'd chunks of 256, with at most 65536 chunks.
constexpr uint32_t kLocksPerBlock = 256;
constexpr uint32_t kMaxLockBlocks = 65'536;
// A new block larger than this is not even asked of the system: it reads as size 0.
constexpr int64_t kMaxNewBlock = int64_t{1} << 40;

// Chunks are never freed; their pointers let mem_blocks_reset walk every lock record.
MemLock* lock_blocks[kMaxLockBlocks];
uint32_t lock_block_count = 0;
MemLock* free_locks = nullptr;
// Ids start at 1 and only grow, which leaves 0 to mark a free record.
uint64_t next_lock_id = 1;
// Every block's empty memory: a zero-size block still has an address.
uint8_t empty_block_byte;

MemLock* lock_take(MemKind kind) {
  if (!free_locks) {
    MemLock* block = lock_block_count < kMaxLockBlocks
                         ? static_cast<MemLock*>(std::calloc(kLocksPerBlock, sizeof(MemLock)))
                         : nullptr;
    if (!block) {
      // This raises the fatal 516 and returns null; each caller then returns an empty MemBlock.
      raise_error(kLockPoolExhausted);
      return nullptr;
    }
    lock_blocks[lock_block_count++] = block;
    // A fresh chunk is pushed onto the free list from the back, so block[0] is the first lock
    // handed out.
    for (uint32_t i = kLocksPerBlock; i-- > 0;) {
      block[i].next_free = free_locks;
      free_locks = &block[i];
    }
  }
  MemLock* lock = free_locks;
  free_locks = lock->next_free;
  *lock = MemLock{next_lock_id++, kind, 0, nullptr, nullptr};
  return lock;
}

void lock_release(MemLock* lock) {
  // An image lock unhooks itself only when the image still points at this lock, so a newer lock on
  // the same image is left in place.
  if (lock->kind == MemKind::image) {
    Image* img = image_at(lock->image_slot);
    if (img->lock == lock) {
      img->lock = nullptr;
      img->lock_id = 0;
    }
  }
  // The shared empty byte is never passed to free. Arena and image locks own no memory.
  if (lock->owned && lock->owned != &empty_block_byte) std::free(lock->owned);
  *lock = MemLock{0, MemKind::none, 0, nullptr, free_locks};
  free_locks = lock;
}

// The screen layer calls this when an image with a lock is freed.
void image_freed(MemLock* lock) {
  // A lock that was already released has id 0 and is skipped, so a block freed before its image
  // goes is not released twice.
  if (lock->id != 0) lock_release(lock);
}

MemBlock block_of(MemLock* lock, uint8_t* offset, int64_t size, int32_t image) {
  return MemBlock{offset, size, lock, lock->id, lock->kind, image};
}

}  // namespace

MemState mem_state(const MemBlock& block) {
  // A block whose lock record now carries another id, or 0, is freed, even after that record has
  // been reused.
  if (!block.lock || block.lock_id == 0) return MemState::uninitialised;
  return block.lock->id == block.lock_id ? MemState::live : MemState::freed;
}

uint8_t* mem_span(const MemBlock& block, int64_t offset, int64_t bytes) {
  if (error_is_pending()) return nullptr;
  switch (mem_state(block)) {
    case MemState::uninitialised:
      raise_error(kMemNotInitialised);
      return nullptr;
    case MemState::freed:
      raise_error(kMemFreed);
      return nullptr;
    case MemState::live:
      break;
  }
  if (!mem_range_inside(block.size, offset, bytes)) {
    raise_error(kMemOutOfRange);
    return nullptr;
  }
  // Zero bytes at offset size still pass the range check, which yields the address just past the
  // end.
  return block.offset + offset;
}

MemBlock mem_image(int32_t image, int32_t given) {
  if (error_is_pending()) return MemBlock{};
  const int32_t slot = image_resolve_optional(image, given);
  if (slot == 0 || error_is_pending()) return MemBlock{};
  Image* img = image_at(slot);
  MemLock* lock = img->lock;
  // The image's lock is reused while its id still matches. Otherwise a new lock is taken and
  // hooked up, and image_lock_release is set so that freeing the image releases the lock.
  if (!lock || lock->id != img->lock_id) {
    lock = lock_take(MemKind::image);
    if (!lock) return MemBlock{};
    lock->image_slot = slot;
    img->lock = lock;
    img->lock_id = lock->id;
    image_lock_release = image_freed;
  }
  // Example: 320x200 at 1 byte per pixel gives 64000 bytes. The block records the handle as -slot.
  const int64_t size = int64_t(img->width) * img->height * img->pixel_bytes;
  return block_of(lock, img->pixels, size, -slot);
}

MemBlock mem_arena(void* address, int64_t size) {
  if (error_is_pending()) return MemBlock{};
  if (size < 0) {
    raise_error(kMemInvalidSize);
    return MemBlock{};
  }
  if (!address || !arena_holds(address, uint64_t(size))) {
    raise_error(kMemOutOfRange);
    return MemBlock{};
  }
  MemLock* lock = lock_take(MemKind::arena);
  if (!lock) return MemBlock{};
  return block_of(lock, static_cast<uint8_t*>(address), size, 0);
}

MemBlock mem_new(int64_t size) {
  if (error_is_pending()) return MemBlock{};
  if (size < 0) {
    raise_error(kMemInvalidSize);
    return MemBlock{};
  }
  MemLock* lock = lock_take(MemKind::owned);
  if (!lock) return MemBlock{};
  // Size 0, sizes over 2^40 and a failed calloc all give the shared empty byte with size 0, and
  // the lock stays live.
  uint8_t* memory = size > 0 && size <= kMaxNewBlock
                        ? static_cast<uint8_t*>(std::calloc(size_t(size), 1))
                        : nullptr;
  if (!memory) {
    memory = &empty_block_byte;
    size = 0;
  }
  lock->owned = memory;
  return block_of(lock, memory, size, 0);
}

void mem_free(const MemBlock& block) {
  if (error_is_pending()) return;
  switch (mem_state(block)) {
    case MemState::uninitialised:
      raise_error(kMemNotInitialised);
      return;
    case MemState::freed:
      raise_error(kMemAlreadyFreed);
      return;
    case MemState::live:
      lock_release(block.lock);
      return;
  }
}

int32_t mem_exists(const MemBlock& block) {
  if (error_is_pending()) return 0;
  // Neither state raises an error here: freed and not initialised both give 0.
  return mem_state(block) == MemState::live ? -1 : 0;
}

void mem_blocks_reset() {
  for (uint32_t b = 0; b < lock_block_count; ++b) {
    for (uint32_t i = 0; i < kLocksPerBlock; ++i) {
      // Only records with a non-zero id are live; records on the free list are skipped.
      if (lock_blocks[b][i].id != 0) lock_release(&lock_blocks[b][i]);
    }
  }
}
