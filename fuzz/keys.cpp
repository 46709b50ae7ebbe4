// Key presses and releases as the window delivers them, in any order, with reads of the ring
// and the key-hit queue in between. After every event the ring's head and tail are even slot
// offsets 30-60 with at most 15 keys waiting; the key-hit queue never gives more values than
// it holds; and once every key pressed has been released, nothing is held but the toggles.
#include <string>
#include <vector>

#include "core/conv_memory.h"
#include "core/events.h"
#include "core/run_state.h"
#include "fuzz_support.h"
#include "input/held_keys.h"
#include "input/input_init.h"
#include "input/key_codes.h"
#include "input/key_ring.h"
#include "input/window_keys.h"

namespace {

struct Event {
  uint8_t kind;  // 0 character key, 1 special key, 2 the window system's hook
  int32_t key;
  int modifiers;
};

void deliver(const Event& e, bool down) {
  if (e.kind == 0) {
    on_char_key(uint8_t(e.key), down, e.modifiers);
  } else if (e.kind == 1) {
    on_special_key(e.key, down);
  } else {
    on_window_key(e.key, down ? 1 : -1);
  }
}

void check_ring() {
  const uint16_t head = key_ring_head(), tail = key_ring_tail();
  for (const uint16_t w : {head, tail}) {
    fuzz_check(w >= kKeyRingFirst && w < kKeyRingEnd && w % 2 == 0,
               "ring word " + std::to_string(w));
  }
  const int waiting = ((tail - head + 32) % 32) / 2;
  fuzz_check(waiting <= 15, "more than 15 keys in the ring");
}

// Takes the ring's keys as the program would, one at a time.
void take_ring_keys(int count) {
  for (int k = 0; k < count && key_ring_head() != key_ring_tail(); ++k) {
    const uint16_t head = key_ring_head();
    conv_word(kBiosKeyRingHead).store(head == kKeyRingEnd - 2 ? kKeyRingFirst : head + 2);
  }
}

void drain_key_hits() {
  uint32_t taken = 0;
  while (next_key_hit() != 0) {
    fuzz_check(++taken <= kKeyHitEntries, "the key-hit queue gave more than it holds");
  }
}

void reset_run_words() {
  paused.store(0);
  program_ended.store(0);
  attention_pending.store(0);
  sleep_wake.store(0);
}

}  // namespace

FUZZ_TARGET_STARTS_RUNTIME

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  input_init();
  reset_run_words();
  std::vector<Event> pressed;
  while (!in.empty()) {
    const uint8_t op = in.byte();
    Event e{};
    e.kind = op % 4;
    if (e.kind == 3) {
      take_ring_keys(op >> 2);
      if (op & 0x80) drain_key_hits();
      check_ring();
      continue;
    }
    const bool down = op & 4;
    if (e.kind == 0) {
      e.key = in.byte();
      e.modifiers = (op >> 3) & 7;
    } else if (e.kind == 1) {
      e.key = in.byte() % 128;
    } else {
      e.key = op & 8 ? 100019 : op & 16 ? 100318 : in.int32();
    }
    deliver(e, down);
    if (down) pressed.push_back(e);
    reset_run_words();
    check_ring();
  }
  for (const Event& e : pressed) deliver(e, false);
  reset_run_words();
  check_ring();
  // Lock and insert states are toggles kept as held codes; every other code must be gone.
  int32_t toggles = 0;
  for (const KeyCode code : {kKeyNumLock, kKeyCapsLock, kKeyScrollLockState, kKeyInsertState}) {
    toggles += key_held(code);
  }
  fuzz_check(held_key_count() == toggles,
             "keys still held after every release: " + std::to_string(held_key_count() - toggles));
  drain_key_hits();
  fuzz_statement_end();
  return 0;
}
