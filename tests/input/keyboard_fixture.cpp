// The keyboard tests' fixture.
#include "input/keyboard_fixture.h"

#include "core/conv_memory.h"
#include "core/events.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "input/input_init.h"
#include "input/key_ring.h"
#include "platform/key_state.h"
#include "strings/string_store.h"
#include "support/stores_init.h"

void InputTest::SetUp() {
  // The static's initialiser runs stores_init_for_test only once per process. Each later SetUp
  // reuses those stores and resets just the keyboard and run-state parts below.
  static const bool started = (stores_init_for_test(), true);
  (void)started;
  for (KeyEventEntry& e : KeyEventTable) e = KeyEventEntry{};
  events_preset();
  const PlatformKeyState all_off;
  // With no lock or modifier key on, the input_init that follows seeds no held keys and no flag
  // bits.
  platform_key_state_set_for_test(&all_off);
  input_init();
  error_pending.store(0);
  attention_pending.store(0);
  paused.store(0);
  program_ended.store(0);
  close_request.store(0);
  program_handles_close.store(0);
  sleep_wake.store(0);
}

void InputTest::TearDown() {
  platform_key_state_set_for_test(nullptr);
  error_pending.store(0);
}

std::string read_key_bytes() {
  const uint32_t mark = temp_mark();
  StringDesc* key = read_key();
  // The bytes are copied out before release_temps gives back every temporary taken since mark.
  std::string bytes(reinterpret_cast<const char*>(key->text), size_t(key->length));
  release_temps(mark, 0);
  return bytes;
}

RingEntries drain_ring() {
  RingEntries entries;
  // Head and tail are offsets from 0x400, and each entry is two bytes: character, then scan. Head
  // steps by 2 and wraps from 60 to 30, so an entry at 60 is read and the next read comes from 30.
  for (uint16_t head; (head = key_ring_head()) != key_ring_tail();) {
    entries.emplace_back(ConvMemory[0x400 + head], ConvMemory[0x401 + head]);
    conv_word(kBiosKeyRingHead).store(head == 60 ? 30 : head + 2);
  }
  return entries;
}

std::vector<int32_t> drain_key_hits() {
  std::vector<int32_t> hits;
  // next_key_hit gives 0 when nothing waits, so 0 ends the loop and can never be collected as a
  // hit.
  for (int32_t v; (v = next_key_hit()) != 0;) hits.push_back(v);
  return hits;
}
