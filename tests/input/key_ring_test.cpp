// The key ring in emulated memory, key reading, and the key-hit queue.
#include <gtest/gtest.h>

#include <string>

#include "core/conv_memory.h"
#include "errors/errors.h"
#include "input/key_ring.h"
#include "input/keyboard_fixture.h"
#include "strings/string_store.h"

namespace {

class KeyRingTest : public InputTest {};

// A fresh ring has head and tail equal, both at offset 30.
TEST_F(KeyRingTest, EmptyRingReadsAsEmptyString) {
  EXPECT_EQ(read_key_bytes(), "");
  EXPECT_EQ(key_ring_head(), 30);
  EXPECT_EQ(key_ring_tail(), 30);
}

TEST_F(KeyRingTest, KeysReadAsOneOrTwoBytes) {
  struct Case {
    uint8_t character, scan;
    std::string read;
  };
  // A zero character with a nonzero scan reads as two bytes; with scan 0, or with any nonzero
  // character, only the character is returned.
  const Case cases[] = {
      {0x41, 0x1E, std::string("\x41", 1)},
      {0x00, 0x48, std::string("\x00\x48", 2)},
      {0x00, 0x00, std::string("\x00", 1)},
      {0xE9, 0x00, std::string("\xE9", 1)},
  };
  for (const Case& c : cases) ring_put(c.character, c.scan);
  for (const Case& c : cases) EXPECT_EQ(read_key_bytes(), c.read);
  EXPECT_EQ(read_key_bytes(), "");
}

TEST_F(KeyRingTest, SlotsLiveInTheBiosDataArea) {
  ring_put(0x61, 0x1E);
  EXPECT_EQ(ConvMemory[0x41E], 0x61);
  EXPECT_EQ(ConvMemory[0x41F], 0x1E);
  // The first slot is 0x400 + 30 = 0x41E; storing one two-byte key moves the tail from 30 to 32
  // while the head stays at 30.
  EXPECT_EQ(ConvMemory[0x41C], 32);  // tail word, little-endian
  EXPECT_EQ(ConvMemory[0x41D], 0);
  EXPECT_EQ(ConvMemory[0x41A], 30);
}

// Sixteen puts keep only fifteen keys, 'a' to 'o', so one slot stays empty; reading 'a' frees a
// slot for 'z', and 'y' finds the ring full again.
TEST_F(KeyRingTest, SixteenthKeyIsDroppedUntilOneIsRead) {
  for (int i = 0; i < 16; ++i) ring_put(uint8_t('a' + i), 0);
  EXPECT_EQ(read_key_bytes(), "a");
  ring_put('z', 0);
  ring_put('y', 0);  // full again: dropped
  std::string all;
  for (std::string k; !(k = read_key_bytes()).empty();) all += k;
  EXPECT_EQ(all, "bcdefghijklmnoz");
}

TEST_F(KeyRingTest, HeadAndTailWrapInOrder) {
  std::string read;
  for (int i = 0; i < 40; ++i) {
    ring_put(uint8_t('0' + i), 0);
    if (i % 3 == 2) {
      read += read_key_bytes();
      read += read_key_bytes();
    }
    // The tail stays within 30..60 while it wraps across forty puts and interleaved reads.
    EXPECT_GE(key_ring_tail(), 30);
    EXPECT_LE(key_ring_tail(), 60);
  }
  for (std::string k; !(k = read_key_bytes()).empty();) read += k;
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += char('0' + i);
  EXPECT_EQ(read, expected);
}

TEST_F(KeyRingTest, PendingErrorLeavesKeysQueued) {
  ring_put('q', 0x10);
  // With an error pending, read_key returns an empty string and leaves the key in the ring for the
  // next read.
  raise_error(5);
  StringDesc* key = read_key();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->length, 0);
  error_pending.store(0);
  EXPECT_EQ(read_key_bytes(), "q");
}

TEST_F(KeyRingTest, KeyHitQueueKeepsOrderAndSign) {
  EXPECT_EQ(next_key_hit(), 0);
  key_hit_put(18432, 0);
  key_hit_put(-18432, 0);
  key_hit_put(100019, 1);  // the keypad flag is not part of the value
  EXPECT_EQ(next_key_hit(), 18432);
  EXPECT_EQ(next_key_hit(), -18432);
  EXPECT_EQ(next_key_hit(), 100019);
  EXPECT_EQ(next_key_hit(), 0);
}

TEST_F(KeyRingTest, FullKeyHitQueueLosesItsOldest) {
  for (int32_t i = 1; i <= int32_t(kKeyHitEntries) + 5; ++i) key_hit_put(i, 0);
  // 8191 entries fit; the first six were pushed out.
  EXPECT_EQ(next_key_hit(), 7);
  // Counts the remaining values, each of which must be one more than the last.
  int32_t last = 7, count = 1;
  for (int32_t v; (v = next_key_hit()) != 0; ++count) {
    EXPECT_EQ(v, last + 1);
    last = v;
  }
  EXPECT_EQ(last, int32_t(kKeyHitEntries) + 5);
  EXPECT_EQ(count, int32_t(kKeyHitEntries) - 1);
}

}  // namespace
