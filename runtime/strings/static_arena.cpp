// The StaticArena for the program logic's numeric variables, arrays and records, and the
// ReturnPointStack of subroutine calls.
#include <cstdlib>

#include "errors/errors.h"
#include "strings/string_store.h"

// The arena hands out memory by moving cursor forward from base towards end within the current
// block; block_size is the size of the block it last obtained.
StaticArenaState StaticArena{};
ReturnPointStackState ReturnPointStack{};

namespace {

constexpr size_t kArenaBlock = 1'048'576;
constexpr int32_t kReturnStackCapacity = 16'384;
constexpr int32_t kErrArenaBlock = 504;
constexpr int32_t kErrStack = 256;

// Every block the arena obtained: abandoned blocks still hold the variables made in them.
constexpr size_t kMaxArenaBlocks = 64;
// Parallel arrays: entry i holds the start and byte size of the i-th block, so arena_holds can
// check addresses in abandoned blocks too.
uint8_t* arena_blocks[kMaxArenaBlocks];
size_t arena_block_sizes[kMaxArenaBlocks];
size_t arena_block_count = 0;

// The new block is zero-filled and becomes the current one. Error 504 is raised once 64 blocks
// exist or calloc fails.
uint8_t* arena_block_new(size_t size) {
  if (arena_block_count == kMaxArenaBlocks) raise_error(kErrArenaBlock);
  auto* block = static_cast<uint8_t*>(std::calloc(1, size));
  if (!block) raise_error(kErrArenaBlock);
  arena_block_sizes[arena_block_count] = size;
  arena_blocks[arena_block_count++] = block;
  StaticArena.base = block;
  StaticArena.end = block + size;
  StaticArena.block_size = size;
  return block;
}

}  // namespace

// Start-up, or a fresh start: gives back every earlier block.
void arena_start() {
  for (size_t i = 0; i < arena_block_count; ++i) std::free(arena_blocks[i]);
  arena_block_count = 0;
  StaticArena.cursor = arena_block_new(kArenaBlock);
}

void return_stack_start() {
  std::free(ReturnPointStack.points);
  ReturnPointStack.capacity = kReturnStackCapacity;
  ReturnPointStack.depth = 0;
  ReturnPointStack.points =
      static_cast<int32_t*>(std::malloc(size_t(kReturnStackCapacity) * sizeof(int32_t)));
  if (!ReturnPointStack.points) raise_error(kErrStack);
}

void* arena_alloc(uint32_t size) {
  StaticArenaState& arena = StaticArena;
  // The test is strict, so a request that exactly matches the space left still opens a new block.
  // For example, 16 bytes left and size 16 leads to a new block.
  if (size_t(arena.end - arena.cursor) > size) {
    uint8_t* p = arena.cursor;
    arena.cursor += size;
    return p;
  }
  // The new block gets room for the request plus twice the last block size: 100 bytes after a 1
  // MiB block gives 100 + 2 MiB. Block sizes therefore grow, and the old block's tail is never
  // used again.
  uint8_t* block = arena_block_new(size_t(size) + 2 * arena.block_size);
  arena.cursor = block + size;
  return block;
}

void* arena_cursor() {
  return StaticArena.cursor;
}

void arena_release(void* mark) {
  StaticArenaState& arena = StaticArena;
  auto* m = static_cast<uint8_t*>(mark);
  // A mark outside the current block, such as one taken before a new block was opened, resets the
  // cursor to the start of the current block.
  arena.cursor = (m >= arena.base && m <= arena.end) ? m : arena.base;
}

bool arena_holds(const void* address, uint64_t bytes) {
  const uintptr_t p = reinterpret_cast<uintptr_t>(address);
  for (size_t i = 0; i < arena_block_count; ++i) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(arena_blocks[i]);
    const uintptr_t end = start + arena_block_sizes[i];
    // Comparing bytes with end - p, rather than adding p + bytes, keeps the range test from
    // overflowing.
    if (p >= start && p <= end && bytes <= end - p) return true;
  }
  return false;
}

void return_point_push(int32_t point) {
  ReturnPointStackState& stack = ReturnPointStack;
  stack.points[stack.depth++] = point;
  // The stack grows as soon as it becomes full, so the next push always has a free entry.
  if (stack.depth == stack.capacity) return_stack_grow();
}

int32_t return_point_pop() {
  ReturnPointStackState& stack = ReturnPointStack;
  if (stack.depth == 0) {
    // Error 3 is raised when a return is popped with no call on the stack.
    raise_error(3);
    return -1;
  }
  return stack.points[--stack.depth];
}

void return_stack_grow() {
  ReturnPointStackState& stack = ReturnPointStack;
  // Doubling a capacity above INT32_MAX / 2 would overflow int32_t, so it raises the stack error
  // instead.
  if (stack.capacity < 0 || stack.capacity > INT32_MAX / 2) raise_error(kErrStack);
  const int32_t capacity = stack.capacity * 2;
  auto* points =
      static_cast<int32_t*>(std::realloc(stack.points, size_t(capacity) * sizeof(int32_t)));
  if (!points) raise_error(kErrStack);
  stack.points = points;
  stack.capacity = capacity;
}
