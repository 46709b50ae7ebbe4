// The window thread's keys, the frame thread's lock keys and the program thread's reads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "input/input_init.h"
#include "input/key_codes.h"
#include "input/key_ring.h"
#include "input/keyboard_fixture.h"
#include "input/window_keys.h"
#include "platform/key_state.h"

namespace {

class KeyboardThreadsTest : public InputTest {};

TEST_F(KeyboardThreadsTest, KeysArriveInOrderWhileLocksChange) {
  constexpr int kKeys = 3000;
  std::atomic<bool> typing_done{false};
  std::atomic<int> keys_typed{0};
  std::thread window([&] {
    for (int i = 0; i < kKeys; ++i) {
      // Keeps the ring from filling, so that no key is dropped.
      while ((key_ring_tail() - key_ring_head() + 32) % 32 >= 26) std::this_thread::yield();
      on_char_key(uint8_t('a' + i % 26), true, 0);
      on_char_key(uint8_t('a' + i % 26), false, 0);
      keys_typed.store(i + 1);
    }
    typing_done.store(true);
  });
  std::thread frame([&] {
    PlatformKeyState s;
    // Caps Lock changes every few keys; between changes the synchronisation finds nothing new.
    int toggled_at = 0;
    while (!typing_done.load()) {
      if (keys_typed.load() >= toggled_at + 10) {
        toggled_at = keys_typed.load();
        s.caps_lock_on = !s.caps_lock_on;
        platform_key_state_set_for_test(&s);
      }
      lock_keys_sync();
    }
  });

  // Presses come out of both stores in the order they were made.
  int next_hit = 0;
  std::string ring_out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((next_hit < kKeys || ring_out.size() < size_t(kKeys)) &&
         std::chrono::steady_clock::now() < deadline) {
    if (const int32_t v = next_key_hit(); v > 0 && v < 256) {
      if (v != 'a' + next_hit % 26) break;
      ++next_hit;
    }
    ring_out += read_key_bytes();
  }
  window.join();
  frame.join();
  EXPECT_EQ(next_hit, kKeys);
  std::string typed;
  for (int i = 0; i < kKeys; ++i) typed += char('a' + i % 26);
  EXPECT_EQ(ring_out, typed);
}

}  // namespace
