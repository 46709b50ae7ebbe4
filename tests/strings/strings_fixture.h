// Fresh string stores for every test, and helpers to make and read strings.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "errors/errors.h"
#include "strings/string_ops.h"
#include "strings/string_store.h"
#include "support/stores_init.h"

inline std::string text_of(const StringDesc* d) {
  return std::string(reinterpret_cast<const char*>(d->text), size_t(d->length));
}

// A heap string holding text: temporary (reusable in place) or a permanent variable.
inline StringDesc* heap_text(const std::string& text, bool temporary) {
  StringDesc* d = string_new(uint32_t(text.size()), temporary);
  std::memcpy(d->text, text.data(), text.size());
  return d;
}

inline StringDesc* temp_text(const std::string& text) {
  return heap_text(text, true);
}
inline StringDesc* var_text(const std::string& text) {
  return heap_text(text, false);
}
// A constant over bytes that outlive it.
inline StringDesc* literal(const char* text) {
  return string_literal_z(text);
}

inline size_t heap_offset(const StringDesc* d) {
  return size_t(d->text - StringHeap.start);
}
inline uint32_t conv_offset(const StringDesc* d) {
  return uint32_t(d->text - ConvStringSegment.start);
}
inline uint32_t le16(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// Slot order is address order, and every live descriptor knows its slot.
inline void expect_list_consistent(const SlotList& list) {
  const uint8_t* previous_end = nullptr;
  for (uint32_t i = 0; i < list.count; ++i) {
    const StringDesc* d = list.slots[i];
    if (d == released_slot()) continue;
    ASSERT_EQ(d->area_index, int32_t(i));
    if (previous_end) {
      ASSERT_LE(previous_end, d->text) << "slot " << i;
    }
    previous_end = d->text + d->length;
  }
}

class StringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    error_pending = 0;
    stores_init_for_test();
  }
  void TearDown() override { error_pending = 0; }
};
