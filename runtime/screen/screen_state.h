// The screen block of a chain file: the screen's shape, font, pages with their records, the page
// choices and the palette, written by one program and read back by the program it starts.
#pragma once
#include <cstdint>
#include <vector>

struct Image;

// Tags of the screen block; every value in it is a little-endian signed 32-bit integer.
constexpr int32_t kScreenTagLegacyMode = 256;
constexpr int32_t kScreenTagImage = 257;
constexpr int32_t kScreenTagTextSize = 258;
constexpr int32_t kScreenTagFont = 259;
constexpr int32_t kScreenTagPage = 260;
constexpr int32_t kScreenTagPageChoice = 261;
constexpr int32_t kScreenTagPalette = 262;
constexpr int32_t kScreenTagEnd = 511;

// Bytes of an Image record in the block (pointers stored as 4 zero bytes).
constexpr int32_t kImageRecordBytes = 176;

// The bytes a block is read from, and how far the reading has come.
struct BlockInput {
  const uint8_t* data = nullptr;
  int64_t size = 0;
  int64_t at = 0;
};

// Reads count bytes into memory that holds at least count; false after an error, with 62
// raised when fewer bytes are left.
bool block_input_bytes(BlockInput& in, void* memory, int64_t count);

// Appends the screen block to out. The caller writes it where it goes (the chain file).
void save_screen_state(std::vector<uint8_t>& out);
// Reads a screen block and rebuilds the screen from it. Every size and number is checked
// before it is used: a truncated block raises 62, a value the screen cannot take raises 5, and
// the screen is left as far as the block had built it, always usable.
void restore_screen_state(BlockInput& in);

// The stored form of a record, and its checked reading over a page's own record: false (nothing
// changed) when the stored shape differs from the page's or a value lies outside the page.
void image_record_store(const Image& image, uint8_t* record);
bool image_record_load(const uint8_t* record, Image* page);
