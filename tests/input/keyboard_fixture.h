// Fixture for the keyboard tests: a fresh runtime with the keyboard state of start-up.
#pragma once
#include <gtest/gtest.h>

#include <string>

// Resets the runtime's stores and the keyboard with no lock or modifier key on, and clears
// the run-state words the keyboard sets.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// read_key's result as bytes; releases the temporary.
std::string read_key_bytes();
