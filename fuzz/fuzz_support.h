// What every fuzz target shares: a runtime started once without threads or window, a statement
// boundary between inputs, a reader that takes typed values off the input, and checks that stop
// the run with a message libFuzzer keeps beside the reproducer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct StringDesc;

// Once per process: the stores, the keyboard with no lock key on, the start-up text screen, and
// a message-box answerer that aborts on a fatal box (a fatal end is a fault for these inputs).
// The current directory becomes a fresh temporary folder, removed when the process exits.
void fuzz_runtime_start();

// Defines libFuzzer's initialiser of a target that drives the runtime: it starts once, before
// the first input.
#define FUZZ_TARGET_STARTS_RUNTIME                     \
  extern "C" int LLVMFuzzerInitialize(int*, char***) { \
    fuzz_runtime_start();                              \
    return 0;                                          \
  }

// The end of a statement: temporaries released, the pending error taken and returned.
uint32_t fuzz_statement_end();

// Stops the run when ok is false.
void fuzz_check(bool ok, const char* what);
void fuzz_check(bool ok, const std::string& what);

std::string text_of(const StringDesc* s);
// A new temporary (or permanent) heap string holding bytes.
StringDesc* fuzz_string(const std::string& bytes, bool temporary);

// Takes typed values off the front of an input; past its end every value is 0.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  size_t left() const { return size_ - at_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  int32_t int32() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= uint32_t(byte()) << (8 * k);
    return int32_t(v);
  }
  uint64_t uint64() {
    uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v |= uint64_t(byte()) << (8 * k);
    return v;
  }
  // A small integer, mostly near 0, sometimes anywhere in 32 bits.
  int32_t small(int32_t limit) {
    const uint8_t b = byte();
    if (b == 0xFF) return int32();
    return int32_t(b) % (limit + 1) - (b & 0x80 ? 1 : 0);
  }
  // Up to max bytes: a length byte, then the bytes.
  std::string bytes(size_t max) {
    size_t n = std::min<size_t>(byte(), max);
    n = std::min(n, left());
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }
  std::string rest() {
    std::string s(reinterpret_cast<const char*>(data_ + at_), left());
    at_ = size_;
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};
