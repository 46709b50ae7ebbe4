// Reading constants from the program's data block: comma-separated items, quoted or not.
#pragma once
#include <cstdint>

struct StringDesc;

// The next item as a string, assigned to target; cursor moves past its comma.
void data_read_string(const uint8_t* block, int64_t* cursor, int64_t block_length,
                      StringDesc* target);
// The next item as a number of a type of number_scan.h; 0 after an error.
long double data_read_number(const uint8_t* block, int64_t* cursor, int64_t block_length,
                             int32_t type);
