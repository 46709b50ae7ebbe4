// A store of the file layer that cannot grow ends the run with the fatal "Out of memory" box,
// as every store of the runtime does, rather than with an exception nobody catches.
#pragma once
#include <cstddef>
#include <cstdint>

struct StringDesc;

// Fatal codes of the file layer's stores ("Critical Error #5" and "#6").
constexpr int32_t kFileTablesExhausted = 505;    // file numbers, streams and their blocks
constexpr int32_t kFileTransferExhausted = 506;  // texts, records, names and listings

// Memory for a block of the file layer could not be had: the fatal error of that code.
[[noreturn]] void files_out_of_memory(int32_t code);

// Called from a catch (...) handler: memory exhaustion becomes the fatal error code; any other
// exception goes on up.
[[noreturn]] void files_store_failed(int32_t code);

// A new temporary string of length bytes; a length beyond what a string holds is the string
// heap's own fatal error.
StringDesc* string_new_checked(size_t length);
