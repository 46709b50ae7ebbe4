// Memory exhaustion in the file layer.
#include "files/out_of_memory.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "errors/errors.h"
#include "strings/string_store.h"

void files_store_failed(int32_t code) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  raise_error(code);
  std::abort();  // a fatal code never comes back
}

void files_out_of_memory(int32_t code) {
  raise_error(code);
  std::abort();  // a fatal code never comes back
}

StringDesc* string_new_checked(size_t length) {
  // Above 2^31 - 1 bytes the heap refuses with its fatal error; the cut must not wrap first.
  const uint32_t asked = length > size_t(INT32_MAX) ? uint32_t(INT32_MAX) + 1u : uint32_t(length);
  return string_new(asked, true);
}
