// The 24-bit random-number generator and its seeding.
#pragma once
#include <cstdint>

extern uint32_t rnd_state;                // 24-bit generator state
extern const uint32_t rnd_initial_state;  // 0x50000: the state at start-up, kept for reseeding

// Without x, or for x > 0: the next number of the sequence in [0, 1). x = 0 repeats the last
// number; x < 0 first reseeds from x's bits, so the same x always starts the same sequence.
float random_next(float x, bool x_given);

enum class RandomSeedKind {
  reset,   // restart the sequence from a number
  number,  // reseed from a number, keeping the state's low byte
  ask,     // prompt for the seed and read it from the keyboard
};

// Reseeds the generator; seed is not used by the ask kind.
void random_seed(RandomSeedKind kind, double seed);
