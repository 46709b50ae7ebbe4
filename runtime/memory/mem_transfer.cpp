// Reading and writing memory blocks: typed gets and puts, strings, copies and fills.
#include <cstring>

#include "errors/errors.h"
#include "memory/mem_blocks.h"
#include "memory/mem_check.h"
#include "strings/string_store.h"

namespace {

template <typename T>
T get(const MemBlock& block, int64_t offset) {
  // Starts at zero so that a failed mem_span returns 0 with its error raised.
  T value{};
  if (const uint8_t* p = mem_span(block, offset, sizeof value))
    std::memcpy(&value, p, sizeof value);
  return value;
}

template <typename T>
void put(const MemBlock& block, int64_t offset, T value) {
  // Nothing is written when mem_span fails.
  if (uint8_t* p = mem_span(block, offset, sizeof value)) std::memcpy(p, &value, sizeof value);
}

// The error of a pair of block states, 0 when both are live: not initialised before freed.
int32_t pair_state_error(MemState source, MemState destination) {
  const bool source_new = source == MemState::uninitialised;
  const bool destination_new = destination == MemState::uninitialised;
  // Not initialised outranks freed, so a new source with a freed destination raises 310, not 306.
  if (source_new && destination_new) return kMemBothNotInitialised;
  if (source_new) return kMemSourceNotInitialised;
  if (destination_new) return kMemDestinationNotInitialised;
  const bool source_freed = source == MemState::freed;
  const bool destination_freed = destination == MemState::freed;
  if (source_freed && destination_freed) return kMemBothFreed;
  if (source_freed) return kMemSourceFreed;
  if (destination_freed) return kMemDestinationFreed;
  return 0;
}

}  // namespace

int32_t mem_get_byte(const MemBlock& block, int64_t offset) {
  return get<uint8_t>(block, offset);
}
int16_t mem_get_i16(const MemBlock& block, int64_t offset) {
  return get<int16_t>(block, offset);
}
int32_t mem_get_i32(const MemBlock& block, int64_t offset) {
  return get<int32_t>(block, offset);
}
int64_t mem_get_i64(const MemBlock& block, int64_t offset) {
  return get<int64_t>(block, offset);
}
float mem_get_f32(const MemBlock& block, int64_t offset) {
  return get<float>(block, offset);
}
double mem_get_f64(const MemBlock& block, int64_t offset) {
  return get<double>(block, offset);
}

StringDesc* mem_get_string(const MemBlock& block, int64_t offset, int64_t length) {
  if (error_is_pending()) return string_new(0, true);
  // Lengths above INT32_MAX are refused with 301 just like negative ones.
  if (length < 0 || length > INT32_MAX) {
    // The state errors come first, as everywhere; only then the size.
    if (mem_span(block, 0, 0)) raise_error(kMemInvalidSize);
    // Every failure path returns an empty temporary string rather than null.
    return string_new(0, true);
  }
  const uint8_t* p = mem_span(block, offset, length);
  if (!p) return string_new(0, true);
  StringDesc* s = string_new(uint32_t(length), true);
  // The copy happens only when no error is pending after string_new.
  if (!error_is_pending() && length > 0) std::memcpy(s->text, p, size_t(length));
  return s;
}

void mem_put_byte(const MemBlock& block, int64_t offset, uint8_t value) {
  put(block, offset, value);
}
void mem_put_i16(const MemBlock& block, int64_t offset, int16_t value) {
  put(block, offset, value);
}
void mem_put_i32(const MemBlock& block, int64_t offset, int32_t value) {
  put(block, offset, value);
}
void mem_put_i64(const MemBlock& block, int64_t offset, int64_t value) {
  put(block, offset, value);
}
void mem_put_f32(const MemBlock& block, int64_t offset, float value) {
  put(block, offset, value);
}
void mem_put_f64(const MemBlock& block, int64_t offset, double value) {
  put(block, offset, value);
}

void mem_put_string(const MemBlock& block, int64_t offset, const StringDesc* text) {
  if (error_is_pending()) return;
  // An empty string still has the block's state and offset checked, so a freed block raises 308
  // even for an empty put.
  if (uint8_t* p = mem_span(block, offset, text->length); p && text->length > 0)
    std::memcpy(p, text->text, size_t(text->length));
}

void mem_copy(const MemBlock& source, int64_t source_offset, int64_t bytes,
              const MemBlock& destination, int64_t destination_offset) {
  if (error_is_pending()) return;
  // Both states are checked first, then the count, then both ranges, so nothing moves unless every
  // check passes.
  if (const int32_t e = pair_state_error(mem_state(source), mem_state(destination))) {
    raise_error(e);
    return;
  }
  if (bytes < 0) {
    raise_error(kMemInvalidSize);
    return;
  }
  const bool source_in = mem_range_inside(source.size, source_offset, bytes);
  const bool destination_in = mem_range_inside(destination.size, destination_offset, bytes);
  if (!source_in || !destination_in) {
    // Example: a source out of range with a destination in range raises 302.
    raise_error(!source_in && !destination_in ? kMemBothOutOfRange
                : !source_in                  ? kMemSourceOutOfRange
                                              : kMemDestinationOutOfRange);
    return;
  }
  // memmove copies correctly when the ranges overlap, including a copy within one block.
  if (bytes > 0)
    std::memmove(destination.offset + destination_offset, source.offset + source_offset,
                 size_t(bytes));
}

void mem_fill(const MemBlock& block, int64_t offset, int64_t bytes, const StringDesc* pattern) {
  if (error_is_pending()) return;
  if (bytes < 0) {
    // Zero bytes at offset 0 can only fail on state, so a freed block raises 308 before the
    // negative count's 301.
    if (mem_span(block, 0, 0)) raise_error(kMemInvalidSize);
    return;
  }
  uint8_t* p = mem_span(block, offset, bytes);
  // An empty fill checks the block and offset but never reads the pattern.
  if (!p || bytes == 0) return;
  const int64_t n = pattern->length;
  if (n == 0) {
    raise_error(5);
    return;
  }
  if (n == 1) {
    // A one-byte pattern is a plain memset.
    std::memset(p, pattern->text[0], size_t(bytes));
    return;
  }
  // One copy of the pattern, then doubling copies of what is already filled.
  int64_t done = bytes < n ? bytes : n;
  std::memmove(p, pattern->text, size_t(done));  // the pattern may view the block
  // Example: a 3-byte pattern over 10 bytes gives done 3, then steps of 3 (to 6) and 4 (to 10),
  // the last step cutting the copy short.
  while (done < bytes) {
    const int64_t step = done < bytes - done ? done : bytes - done;
    // step never exceeds done, so the source p..p+step and the destination from p+done do not
    // overlap.
    std::memcpy(p + done, p, size_t(step));
    done += step;
  }
}

void mem_fill_byte(const MemBlock& block, int64_t offset, int64_t bytes, uint8_t value) {
  if (error_is_pending()) return;
  if (bytes < 0) {
    if (mem_span(block, 0, 0)) raise_error(kMemInvalidSize);
    return;
  }
  // Negative counts and empty ranges are handled in the same order as mem_fill.
  if (uint8_t* p = mem_span(block, offset, bytes); p && bytes > 0)
    std::memset(p, value, size_t(bytes));
}
