// The key ring kept where a PC BIOS keeps its keyboard buffer, and the key-hit queue.
#include "input/key_ring.h"

#include <atomic>

#include "core/conv_memory.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "input/writer_guard.h"
#include "platform/sleep.h"
#include "strings/string_store.h"

namespace {

// An entry's low half is the value, its high half the keypad flag.
std::atomic<uint64_t> key_hits[kKeyHitEntries];
std::atomic<uint32_t> key_hit_write{0};
// Owned by the reader, except that a producer finding the queue full moves it past the oldest
// entry; both sides therefore advance it with compare-and-swap.
std::atomic<uint32_t> key_hit_read{0};

uint16_t ring_advance(uint16_t offset) {
  offset += 2;
  return offset == kKeyRingEnd ? kKeyRingFirst : offset;
}

}  // namespace

uint16_t key_ring_head() {
  return conv_word(kBiosKeyRingHead).load(std::memory_order_acquire);
}
uint16_t key_ring_tail() {
  return conv_word(kBiosKeyRingTail).load(std::memory_order_acquire);
}

void key_ring_reset() {
  conv_word(kBiosKeyRingHead).store(kKeyRingFirst, std::memory_order_release);
  conv_word(kBiosKeyRingTail).store(kKeyRingFirst, std::memory_order_release);
}

void ring_put(uint8_t character, uint8_t scan) {
  KeyboardWriterGuard guard;
  const uint16_t tail = conv_word(kBiosKeyRingTail).load(std::memory_order_relaxed);
  const uint16_t next = ring_advance(tail);
  // Acquire: the reader has finished with a slot before it moves the head past it.
  if (next == conv_word(kBiosKeyRingHead).load(std::memory_order_acquire)) return;
  ConvMemory[0x400 + tail] = character;
  ConvMemory[0x401 + tail] = scan;
  conv_word(kBiosKeyRingTail).store(next, std::memory_order_release);
  program_wake.signal();
}

StringDesc* read_key() {
  if (error_is_pending()) return string_new(0, true);
  platform_sleep(0);
  StringDesc* key = string_new(2, true);
  if (error_is_pending()) return key;
  const uint16_t head = conv_word(kBiosKeyRingHead).load(std::memory_order_relaxed);
  if (head == conv_word(kBiosKeyRingTail).load(std::memory_order_acquire)) {
    key->length = 0;
    return key;
  }
  const uint8_t character = ConvMemory[0x400 + head];
  const uint8_t scan = ConvMemory[0x401 + head];
  key->text[0] = character;
  key->text[1] = scan;
  key->length = (character != 0 || scan == 0) ? 1 : 2;
  conv_word(kBiosKeyRingHead).store(ring_advance(head), std::memory_order_release);
  return key;
}

void key_hit_put(int32_t value, int32_t keypad) {
  KeyboardWriterGuard guard;
  const uint32_t write = key_hit_write.load(std::memory_order_relaxed);
  const uint32_t next = (write + 1) % kKeyHitEntries;
  uint32_t read = key_hit_read.load(std::memory_order_acquire);
  // A failed exchange means the reader took an entry meanwhile, which made the room.
  if (next == read)
    key_hit_read.compare_exchange_strong(read, (read + 1) % kKeyHitEntries,
                                         std::memory_order_acq_rel);
  key_hits[write].store(uint64_t(uint32_t(value)) | (uint64_t(uint32_t(keypad)) << 32),
                        std::memory_order_relaxed);
  key_hit_write.store(next, std::memory_order_release);
}

int32_t next_key_hit() {
  uint32_t read = key_hit_read.load(std::memory_order_acquire);
  for (;;) {
    if (read == key_hit_write.load(std::memory_order_acquire)) return 0;
    const uint64_t entry = key_hits[read].load(std::memory_order_relaxed);
    // Fails only when a producer dropped this entry as the oldest; read then holds the new index.
    if (key_hit_read.compare_exchange_weak(read, (read + 1) % kKeyHitEntries,
                                           std::memory_order_acq_rel))
      return int32_t(uint32_t(entry));
  }
}

void key_hit_queue_clear() {
  KeyboardWriterGuard guard;
  key_hit_read.store(key_hit_write.load(std::memory_order_relaxed), std::memory_order_release);
}
