// Fixture for the keyboard tests: a fresh runtime with the keyboard state of start-up.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Resets the runtime's stores and the keyboard with no lock or modifier key on, and clears
// the run-state words the keyboard sets.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// read_key's result as bytes; releases the temporary.
std::string read_key_bytes();

// Takes every waiting key out of the ring as (character, scan) pairs.
using RingEntries = std::vector<std::pair<int, int>>;
RingEntries drain_ring();

// Takes every waiting key-hit value.
std::vector<int32_t> drain_key_hits();
