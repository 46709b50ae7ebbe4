// The BIOS key ring inside ConvMemory and the key-hit queue: where the program reads keys.
#pragma once
#include <cstdint>

struct StringDesc;

// Slot offsets from 0x400 of the ring's first slot and one past its last.
constexpr uint16_t kKeyRingFirst = 30;
constexpr uint16_t kKeyRingEnd = 62;
// Keys the ring holds at most: one slot always stays empty.
constexpr int32_t kKeyRingKeys = (kKeyRingEnd - kKeyRingFirst) / 2 - 1;

// Head and tail words of the ring, at 0x41A and 0x41C.
uint16_t key_ring_head();
uint16_t key_ring_tail();

// Empties the ring: head and tail both 30 (start-up).
void key_ring_reset();

// Queues one BIOS key code; drops it when 15 keys already wait. Producer side only.
void ring_put(uint8_t character, uint8_t scan);

// Takes the next key as a new temporary string of 0, 1 or 2 bytes (extended keys: 0 then the
// scan code). Never waits, but gives up the processor first. Program thread.
StringDesc* read_key();

constexpr uint32_t kKeyHitEntries = 8192;

// Appends a press (+code) or release (-code); a full queue loses its oldest entry.
void key_hit_put(int32_t value, int32_t keypad);

// The next press or release value, 0 when none waits. Program thread.
int32_t next_key_hit();

// Empties the key-hit queue (read index = write index).
void key_hit_queue_clear();
