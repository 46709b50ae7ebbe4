// A fresh runtime for every machine-code test: stores, keyboard, mouse queue, the start-up text
// screen and the mouse driver, with waits that do not sleep.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "core/conv_memory.h"
#include "core/events.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "input/input_init.h"
#include "memory/conv_access.h"
#include "machine/machine.h"
#include "platform/key_state.h"
#include "screen/image.h"
#include "screen/screen_init.h"
#include "support/stores_init.h"

class MachineTest : public ::testing::Test {
 protected:
  // SetUp order matters: the stores and run state are set up first, then the key table is cleared
  // and the events preset, and only then are input, screen, memory and machine started, so each
  // one starts from a cleared runtime.
  void SetUp() override {
    stores_init_for_test();
    run_state_reset();
    // Clearing every KeyEventEntry keeps a key binding made by one test from firing in the next.
    for (KeyEventEntry& e : KeyEventTable) e = KeyEventEntry{};
    events_preset();
    const PlatformKeyState all_off;
    platform_key_state_set_for_test(&all_off);
    input_init();
    screen_init();
    memory_init();
    machine_init();
    // The machine settings go back to zero or null, so a test that sets one, as the window-mapping
    // test does, does not pass it on to later tests.
    machine_instruction_bound_set(0);
    machine_idle_sleep_set(0);
    machine_key_wait_set(nullptr);
    machine_window_mapping_set(nullptr);
  }
  void TearDown() override {
    platform_key_state_set_for_test(nullptr);
    // An error left unread by one test would otherwise show up in the next test's take_error.
    error_pending.store(0);
  }

  // Code bytes at a linear address.
  static void place(uint32_t linear, std::initializer_list<uint8_t> bytes) {
    // No bounds check is made, so linear plus the byte count must stay inside ConvMemory.
    std::memcpy(ConvMemory + linear, bytes.begin(), bytes.size());
  }
  // exchange reads and clears the error in one step, and gives 0 when none is pending.
  static uint32_t take_error() { return error_pending.exchange(0); }

  static RegisterBlock interrupt(int32_t number, RegisterBlock in) {
    RegisterBlock out{};
    call_interrupt(number, &in, &out);
    return out;
  }
  static RegisterBlock with_ax(int32_t ax) {
    RegisterBlock r{};
    r.ax = int16_t(ax);
    return r;
  }
  // Reads the register's bits as unsigned, so the reset's -1 in ax compares as 0xFFFF.
  static uint16_t u(int16_t value) { return uint16_t(value); }

  static uint8_t cell_char(int32_t row, int32_t col) {
    const Image* img = dest_image.get();
    // Each text cell is two bytes, character then attribute, and row and col count from 1: on an
    // 80-column page, row 2 col 1 is byte (1*80+0)*2 = 160.
    return img->pixels[(size_t(row - 1) * img->width + (col - 1)) * 2];
  }
  static uint8_t cell_attr(int32_t row, int32_t col) {
    const Image* img = dest_image.get();
    return img->pixels[(size_t(row - 1) * img->width + (col - 1)) * 2 + 1];
  }
};
