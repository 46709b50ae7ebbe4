// The keyboard prompt that asks the user for a random-number seed.
#pragma once
#include <cstdint>

// Prints the seed prompt and reads a line with echo from the key ring until it holds a whole
// number from -32768 to 32767 (else "Redo from start" and the prompt again). False when the
// wait was abandoned (an error became pending).
bool seed_prompt_read(int16_t* value);
