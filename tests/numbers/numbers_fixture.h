// Shared set-up of the number and time tests: fresh stores, no error pending.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/run_state.h"
#include "errors/errors.h"
#include "strings/string_store.h"
#include "support/stores_init.h"

class NumbersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stores_init_for_test();
    error_pending = 0;
    attention_pending = 0;
  }
  void TearDown() override { error_pending = 0; }

  static std::string text_of(const StringDesc* s) {
    return std::string(reinterpret_cast<const char*>(s->text), size_t(s->length));
  }
};
