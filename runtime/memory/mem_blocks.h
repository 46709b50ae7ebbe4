// Memory blocks: typed views of memory the program reads and writes with bounds checks, over an
// image's pixels, a byte range of the static arena, or memory of their own.
#pragma once
#include <cstdint>

struct StringDesc;

// What a block views.
enum class MemKind : int32_t { none = 0, image = 1, arena = 2, owned = 3 };

// The lock every block names: live while its id is the id the block recorded. A freed lock gets
// id 0 and goes back to the pool, and a later lock taken from the pool gets a new id, so a
// block made before stays freed for good. Records never move or go back to the system.
struct MemLock {
  uint64_t id;
  MemKind kind;
  int32_t image_slot;  // the image whose pixels an image lock covers
  uint8_t* owned;      // a new block's memory, given back with the lock
  MemLock* next_free;
};

// A block as the program holds it: copies are the same block. All zero: not initialised.
struct MemBlock {
  uint8_t* offset;  // first byte viewed
  int64_t size;     // bytes viewed
  MemLock* lock;
  uint64_t lock_id;
  MemKind kind;
  int32_t image;  // the image's handle for an image block, else 0
};

// The pixels of an image (a handle, or a page number; dest_image without given): width x
// height x bytes per pixel. Every block of the same image shares its lock until one is freed or
// the image goes.
MemBlock mem_image(int32_t image, int32_t given);
// Bytes of the static arena from address (a program variable or array): 301 for a negative
// size, 300 when the range is not inside the arena.
MemBlock mem_arena(void* address, int64_t size);
// A new zero-filled block: 301 for a negative size. When the memory cannot be had the block
// is still made, with size 0, so that the program can test for it.
MemBlock mem_new(int64_t size);
// Ends the block and every copy of it: a new block's memory is given back, an image or arena
// range stays as it is. 309 when not initialised, 307 when already freed.
void mem_free(const MemBlock& block);
// -1 while the block can be used, else 0.
int32_t mem_exists(const MemBlock& block);

// Get and put at a byte offset from the block's start: 309 (not initialised), 308 (freed), 300
// (the bytes do not lie inside the block), checked in that order before any byte moves.
int32_t mem_get_byte(const MemBlock& block, int64_t offset);
int16_t mem_get_i16(const MemBlock& block, int64_t offset);
int32_t mem_get_i32(const MemBlock& block, int64_t offset);
int64_t mem_get_i64(const MemBlock& block, int64_t offset);
float mem_get_f32(const MemBlock& block, int64_t offset);
double mem_get_f64(const MemBlock& block, int64_t offset);
// length bytes as a new temporary string; a negative length raises 301.
StringDesc* mem_get_string(const MemBlock& block, int64_t offset, int64_t length);
void mem_put_byte(const MemBlock& block, int64_t offset, uint8_t value);
void mem_put_i16(const MemBlock& block, int64_t offset, int16_t value);
void mem_put_i32(const MemBlock& block, int64_t offset, int32_t value);
void mem_put_i64(const MemBlock& block, int64_t offset, int64_t value);
void mem_put_f32(const MemBlock& block, int64_t offset, float value);
void mem_put_f64(const MemBlock& block, int64_t offset, double value);
// The string's bytes (it is not consumed).
void mem_put_string(const MemBlock& block, int64_t offset, const StringDesc* text);

// Copies bytes between blocks (or within one; overlapping ranges copy as if through a buffer).
// Checked before any byte moves: not initialised 312 (both), 310 (source), 311 (destination);
// freed 313, 305, 306; a negative count 301; out of range 304, 302, 303.
void mem_copy(const MemBlock& source, int64_t source_offset, int64_t bytes,
              const MemBlock& destination, int64_t destination_offset);
// Fills bytes from offset with the pattern repeated (the last copy cut short): 309, 308, 301
// for a negative count, 300, and 5 for an empty pattern when there is something to fill.
void mem_fill(const MemBlock& block, int64_t offset, int64_t bytes, const StringDesc* pattern);
void mem_fill_byte(const MemBlock& block, int64_t offset, int64_t bytes, uint8_t value);

// Start-up, or a fresh start in tests: every lock freed, the memory of new blocks given back.
void mem_blocks_reset();
