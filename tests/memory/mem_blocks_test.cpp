// Memory blocks: every type through put and get at the block's ends, strings, copies and
// fills, blocks over images and the arena, and each error code before any byte moves.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "memory_fixture.h"
#include "screen/image_handles.h"

namespace {

using MemBlocksTest = MemoryTest;

std::string text_of(const StringDesc* s) {
  // The length field sets the size, so the text need not end in a NUL byte.
  return std::string(reinterpret_cast<const char*>(s->text), size_t(s->length));
}
StringDesc* lit(const std::string& text) {
  return string_literal(text.data(), uint32_t(text.size()));
}

TEST_F(MemBlocksTest, EveryTypeGoesInAndComesBackAtTheEnds) {
  const MemBlock m = mem_new(16);
  ASSERT_EQ(m.size, 16);
  // mem_exists gives -1 for a live block and 0 once it is freed.
  EXPECT_EQ(mem_exists(m), -1);
  for (int64_t o = 0; o < 16; ++o) EXPECT_EQ(mem_get_byte(m, o), 0) << "zero-filled";
  mem_put_byte(m, 15, 0xFE);
  EXPECT_EQ(mem_get_byte(m, 15), 0xFE);
  // The 16-bit value at 14 fills the block's last two bytes, 14 and 15, and overwrites the byte
  // put there just before.
  mem_put_i16(m, 14, INT16_MIN);
  EXPECT_EQ(mem_get_i16(m, 14), INT16_MIN);
  mem_put_i32(m, 12, INT32_MIN);
  EXPECT_EQ(mem_get_i32(m, 12), INT32_MIN);
  // INT32_MIN at offset 12 is stored as 00 00 00 80, so the highest byte, 15, holds 0x80.
  EXPECT_EQ(mem_get_byte(m, 15), 0x80) << "little-endian";
  mem_put_i64(m, 8, INT64_MAX);
  EXPECT_EQ(mem_get_i64(m, 8), INT64_MAX);
  mem_put_f32(m, 0, -0.0f);
  EXPECT_TRUE(std::signbit(mem_get_f32(m, 0)));
  mem_put_f64(m, 8, std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(mem_get_f64(m, 8), std::numeric_limits<double>::denorm_min());
  mem_put_f64(m, 0, std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(mem_get_f64(m, 0)));
  mem_put_string(m, 13, lit("xyz"));
  EXPECT_EQ(text_of(mem_get_string(m, 13, 3)), "xyz");
  // An offset equal to the size is allowed when the length is 0.
  EXPECT_EQ(text_of(mem_get_string(m, 16, 0)), "") << "an empty string at the very end";
  EXPECT_EQ(take_error(), 0u);
  mem_free(m);
  EXPECT_EQ(mem_exists(m), 0);
}

TEST_F(MemBlocksTest, CopiesOverlapAndFillsRepeatTheirPattern) {
  const MemBlock m = mem_new(10);
  mem_put_string(m, 0, lit("0123456789"));
  // Copy 6 bytes from offset 0 to offset 2 of the same block: "012345" lands on bytes 2 to 7, read
  // as it was before the copy, giving "01" + "012345" + "89".
  mem_copy(m, 0, 6, m, 2);
  EXPECT_EQ(text_of(mem_get_string(m, 0, 10)), "0101234589");
  // Copying the other way, offsets 4 to 9 ("234589") go onto 0 to 5 and bytes 6 to 9 stay "4589".
  mem_copy(m, 4, 6, m, 0);
  EXPECT_EQ(text_of(mem_get_string(m, 0, 10)), "2345894589");
  const MemBlock other = mem_new(4);
  mem_copy(m, 6, 4, other, 0);
  EXPECT_EQ(text_of(mem_get_string(other, 0, 4)), "4589");
  // Length 0 at offset 10 of the 10-byte block and offset 4 of the 4-byte block raises no error.
  mem_copy(m, 10, 0, other, 4);  // nothing, at both ends

  // Bytes 1 to 8 take "abc" repeated and cut to 8 ("abcabcab"); bytes 0 and 9 keep "2" and "9".
  mem_fill(m, 1, 8, lit("abc"));
  EXPECT_EQ(text_of(mem_get_string(m, 0, 10)), "2abcabcab9");
  // A pattern longer than the fill is cut off: only "LO" is written.
  mem_fill(m, 0, 2, lit("LONGER"));
  EXPECT_EQ(text_of(mem_get_string(m, 0, 3)), "LOb");
  mem_fill_byte(m, 9, 1, '!');
  EXPECT_EQ(mem_get_byte(m, 9), '!');
  // A pattern that views the block itself, overlapping where it goes.
  const MemBlock own = mem_new(6);
  mem_put_string(own, 0, lit("abcdef"));
  // The pattern views own's first 4 bytes "abcd"; filling bytes 1 to 5 gives "aabcda", so the
  // pattern is read as it was before the fill and not as it changes under it.
  mem_fill(own, 1, 5, string_fixed(own.offset, 4, true));
  EXPECT_EQ(text_of(mem_get_string(own, 0, 6)), "aabcda");
  mem_fill(m, 10, 0, lit(""));  // nothing to fill: the empty pattern does not matter
  EXPECT_EQ(take_error(), 0u);
  // An empty pattern is refused with 5 as soon as there is at least one byte to fill.
  mem_fill(m, 0, 1, lit(""));
  EXPECT_EQ(take_error(), 5u);
}

TEST_F(MemBlocksTest, ImageBlocksViewThePixels) {
  set_mode(13);
  const MemBlock screen = mem_image(0, 1);
  // Mode 13 has 320 by 200 one-byte pixels, so the page block is 64,000 bytes.
  ASSERT_EQ(screen.size, 64'000);
  // Row 2, column 3 is byte 320*2+3 = 643, and the mode 13 page lives in ConvMemory, so the write
  // shows there.
  mem_put_byte(screen, 320 * 2 + 3, 12);
  EXPECT_EQ(ConvMemory[kMode13Pixels + 643], 12);
  const MemBlock again = mem_image(0, 0);
  EXPECT_EQ(again.lock, screen.lock) << "one lock per image";
  EXPECT_EQ(again.lock_id, screen.lock_id);

  const int32_t handle = image_new(5, 3, 32, 1);
  // Image handles come back below -1, and image_at takes the positive slot number.
  ASSERT_LT(handle, -1);
  const MemBlock pixels = mem_image(handle, 1);
  // 32 bits per pixel gives 4 bytes each: 5*3*4 = 60.
  EXPECT_EQ(pixels.size, 5 * 3 * 4);
  // Byte 56 is pixel 14, the last one (row 2, column 4), and the ARGB word is stored whole.
  mem_put_i32(pixels, 56, int32_t(0xFF112233u));
  EXPECT_EQ(reinterpret_cast<uint32_t*>(image_at(-handle)->pixels)[14], 0xFF112233u);
  mem_free(pixels);
  // Freeing an image's block drops the image's lock but leaves the image.
  EXPECT_EQ(image_at(-handle)->lock, nullptr) << "the image stays, unlocked";
  EXPECT_TRUE(image_slot_live(-handle));

  mem_image(-12345, 1);
  EXPECT_EQ(take_error(), 258u);
}

TEST_F(MemBlocksTest, AnImageFreedUnderABlockEndsIt) {
  const int32_t handle = image_new(4, 4, 13, 1);
  const MemBlock view = mem_image(handle, 1);
  const MemBlock copy = view;
  // Freeing the image ends every block over it, including copies of the block value made earlier.
  image_free(handle, 1);
  mem_get_byte(copy, 0);
  EXPECT_EQ(take_error(), 308u);
  // Another image in the same slot is not the freed one.
  const int32_t reused = image_new(4, 4, 13, 1);
  // The slot number is reused, but the lock_id check keeps the old view from writing into the new
  // image, so its pixel stays 0.
  ASSERT_EQ(reused, handle);
  mem_put_byte(view, 0, 1);
  EXPECT_EQ(take_error(), 308u);
  EXPECT_EQ(image_at(-reused)->pixels[0], 0);
  mem_free(view);
  // Freeing a block that has already ended gives 307, the same code as freeing twice.
  EXPECT_EQ(take_error(), 307u);

  // A mode change frees the screen's pages, and with them their blocks.
  const MemBlock text = mem_image(0, 1);
  // The start-up text page is 80 by 25 cells of 2 bytes: 4000 bytes.
  EXPECT_EQ(text.size, 80 * 25 * 2);
  set_mode(12);
  EXPECT_EQ(mem_exists(text), 0);
}

TEST_F(MemBlocksTest, ArenaRangesMustLieInsideTheArena) {
  auto* variables = static_cast<uint8_t*>(arena_alloc(64));
  const MemBlock m = mem_arena(variables + 8, 16);
  ASSERT_EQ(m.size, 16);
  // Block offset 8 is variables + 16, and the lowest byte, 0x08, is stored first.
  mem_put_i64(m, 8, 0x0102030405060708);
  EXPECT_EQ(variables[16], 0x08);
  mem_free(m);
  EXPECT_EQ(variables[16], 0x08) << "freeing the view leaves the variables";
  EXPECT_EQ(take_error(), 0u);
  uint8_t outside[4];
  mem_arena(outside, 4);
  // A range must lie in the arena: a pointer outside it, a size that runs past its end, or a null
  // pointer all give 300, and a negative size gives 301.
  EXPECT_EQ(take_error(), 300u);
  mem_arena(variables, INT64_MAX);
  EXPECT_EQ(take_error(), 300u);
  mem_arena(variables, -1);
  EXPECT_EQ(take_error(), 301u);
  mem_arena(nullptr, 0);
  EXPECT_EQ(take_error(), 300u);
}

TEST_F(MemBlocksTest, SizesAtTheExtremes) {
  const MemBlock empty = mem_new(0);
  EXPECT_EQ(empty.size, 0);
  EXPECT_EQ(mem_exists(empty), -1);
  EXPECT_EQ(text_of(mem_get_string(empty, 0, 0)), "");
  const MemBlock huge = mem_new(INT64_MAX);
  // Asking for more memory than can be had raises no error: the block has size 0 and still exists.
  EXPECT_EQ(huge.size, 0) << "memory that cannot be had gives a block of size 0";
  EXPECT_EQ(mem_exists(huge), -1);
  EXPECT_EQ(take_error(), 0u);
  // Negative sizes give 301, including INT64_MIN.
  mem_new(-1);
  EXPECT_EQ(take_error(), 301u);
  mem_new(INT64_MIN);
  EXPECT_EQ(take_error(), 301u);
  mem_free(huge);
  mem_free(empty);
  EXPECT_EQ(take_error(), 0u);
}

// Each error by its code, with the bytes of both blocks checked unchanged afterwards.
TEST_F(MemBlocksTest, EachErrorBeforeAnyByteMoves) {
  const MemBlock a = mem_new(8);
  const MemBlock b = mem_new(8);
  mem_put_string(a, 0, lit("AAAAAAAA"));
  mem_put_string(b, 0, lit("BBBBBBBB"));
  const MemBlock gone = mem_new(8);
  mem_free(gone);
  // A block that was never made is told apart from a freed one: its codes are 309 to 312, and a
  // freed block's are 305 to 308 and 313.
  const MemBlock never{};
  ASSERT_EQ(take_error(), 0u);

  struct Case {
    const char* what;
    std::function<void()> run;
    uint32_t code;
  };
  // The order of checks shows in the codes: a freed block's 308 comes before a bad length's 301, a
  // never-made source's 310 comes before a freed target's 306, and offsets near INT64_MAX give
  // range errors and do not overflow.
  const Case cases[] = {
      {"get past the end", [&] { mem_get_i32(a, 5); }, 300},
      {"put before the start", [&] { mem_put_i16(a, -1, 0); }, 300},
      {"put at 2^63 - 1", [&] { mem_put_byte(a, INT64_MAX, 0); }, 300},
      {"string past the end", [&] { mem_put_string(a, 6, lit("xyz")); }, 300},
      {"fill past the end", [&] { mem_fill_byte(a, 1, 8, 0); }, 300},
      {"fill at -2^63", [&] { mem_fill(a, INT64_MIN, 1, lit("x")); }, 300},
      {"negative string length", [&] { mem_get_string(a, 0, -1); }, 301},
      {"string length 2^63 - 1", [&] { mem_get_string(a, 0, INT64_MAX); }, 301},
      {"negative fill", [&] { mem_fill_byte(a, 0, -1, 0); }, 301},
      {"negative copy", [&] { mem_copy(a, 0, -1, b, 0); }, 301},
      {"copy from past the end", [&] { mem_copy(a, 4, 5, b, 0); }, 302},
      {"copy to past the end", [&] { mem_copy(a, 0, 5, b, 4); }, 303},
      {"copy past both ends", [&] { mem_copy(a, 1, 8, b, 1); }, 304},
      {"copy at 2^63 - 1", [&] { mem_copy(a, INT64_MAX, INT64_MAX, b, 0); }, 304},
      {"copy from freed", [&] { mem_copy(gone, 0, 1, b, 0); }, 305},
      {"copy to freed", [&] { mem_copy(a, 0, 1, gone, 0); }, 306},
      {"free twice", [&] { mem_free(gone); }, 307},
      {"get from freed", [&] { mem_get_f64(gone, 0); }, 308},
      {"fill freed", [&] { mem_fill_byte(gone, 0, 1, 0); }, 308},
      {"freed with a bad size", [&] { mem_get_string(gone, 0, -1); }, 308},
      {"get from nothing", [&] { mem_get_byte(never, 0); }, 309},
      {"free nothing", [&] { mem_free(never); }, 309},
      {"copy from nothing", [&] { mem_copy(never, 0, 1, b, 0); }, 310},
      {"copy to nothing", [&] { mem_copy(a, 0, 1, never, 0); }, 311},
      {"copy nothing to nothing", [&] { mem_copy(never, 0, 1, never, 0); }, 312},
      {"not initialised before freed", [&] { mem_copy(never, 0, 1, gone, 0); }, 310},
      {"copy freed to freed", [&] { mem_copy(gone, 0, 1, gone, 0); }, 313},
  };
  // Each case also checks that both 8-byte blocks still hold their letters, so no error lets a
  // byte through.
  for (const Case& c : cases) {
    c.run();
    EXPECT_EQ(take_error(), c.code) << c.what;
    EXPECT_EQ(text_of(mem_get_string(a, 0, 8)), "AAAAAAAA") << c.what;
    EXPECT_EQ(text_of(mem_get_string(b, 0, 8)), "BBBBBBBB") << c.what;
  }
  // While an error is pending, nothing happens and nothing more is raised.
  error_pending = 9;
  mem_put_byte(a, 0, 'x');
  mem_copy(never, 0, 1, a, 0);
  EXPECT_EQ(error_pending.load(), 9u);
  error_pending = 0;
  EXPECT_EQ(mem_get_byte(a, 0), 'A');
}

TEST_F(MemBlocksTest, ALockRecordReusedLaterDoesNotReviveAnOldBlock) {
  const MemBlock first = mem_new(4);
  mem_free(first);
  const MemBlock second = mem_new(4);
  // The lock record is recycled, but a new lock_id keeps the old block value from reading as live.
  EXPECT_EQ(second.lock, first.lock) << "the record is recycled";
  EXPECT_NE(second.lock_id, first.lock_id);
  EXPECT_EQ(mem_exists(first), 0);
  EXPECT_EQ(mem_exists(second), -1);
}

}  // namespace
