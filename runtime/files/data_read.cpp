// The data statements' reader.
#include "files/out_of_memory.h"
#include "files/data_read.h"

#include <cstring>

#include "errors/errors.h"
#include "files/number_scan.h"
#include "strings/string_ops.h"
#include "strings/string_store.h"

namespace {

// ByteSource over the data block that moves the caller's own cursor, so whatever number_scan
// consumes advances *cursor directly; peek gives -1 at block_length.
class BlockSource : public ByteSource {
 public:
  BlockSource(const uint8_t* block, int64_t* cursor, int64_t length)
      : block_(block), cursor_(cursor), length_(length) {}
  int32_t peek() override { return *cursor_ < length_ ? block_[*cursor_] : -1; }
  void take() override { ++*cursor_; }

 private:
  const uint8_t* block_;
  int64_t* cursor_;
  int64_t length_;
};

// Builds a temporary string of the range and passes it to string_assign; a zero length gives an
// empty string, with no copy.
void assign_range(StringDesc* target, const uint8_t* text, int64_t length) {
  StringDesc* t = string_new(uint32_t(length), true);
  if (length > 0) std::memcpy(t->text, text, size_t(length));
  string_assign(target, t);
}

}  // namespace

// A quoted item runs to the next quote, commas included. For the block "a,b",x read from 0: start
// 1, end 4, the comma at 5 moves the cursor to 6 and the target gets a,b. An unclosed quote takes
// the rest of the block. Past the end, or anything but a comma after the closing quote, empties
// the target and raises 4.
void data_read_string(const uint8_t* block, int64_t* cursor, int64_t block_length,
                      StringDesc* target) {
  if (error_is_pending()) return;
  int64_t at = *cursor;
  if (at >= block_length) {
    assign_range(target, nullptr, 0);
    return raise_error(4);
  }
  if (block[at] == '"') {
    const int64_t start = at + 1;
    int64_t end = start;
    while (end < block_length && block[end] != '"') ++end;
    at = end < block_length ? end + 1 : end;
    if (at < block_length && block[at] != ',') {
      assign_range(target, nullptr, 0);
      return raise_error(4);
    }
    *cursor = at < block_length ? at + 1 : at;
    return assign_range(target, block + start, end - start);
  }
  // Unquoted items keep their spaces and end at the next comma or the block's end.
  int64_t end = at;
  while (end < block_length && block[end] != ',') ++end;
  *cursor = end < block_length ? end + 1 : end;
  assign_range(target, block + at, end - at);
}

long double data_read_number(const uint8_t* block, int64_t* cursor, int64_t block_length,
                             int32_t type) try {
  if (error_is_pending()) return 0;
  const int64_t item_start = *cursor;
  if (item_start >= block_length) {
    raise_error(4);
    return 0;
  }
  // Spaces around the number are skipped. When anything but a comma or the block's end follows, or
  // the conversion fails, the cursor goes back to the item's start. Only a read that succeeds
  // consumes the comma.
  BlockSource source(block, cursor, block_length);
  while (source.peek() == ' ') source.take();
  const NumberItem item = number_scan(source);
  while (source.peek() == ' ') source.take();
  const int32_t next = source.peek();
  if (next != ',' && next != -1) {
    *cursor = item_start;
    raise_error(2);
    return 0;
  }
  long double value;
  if (!number_convert(item, type, &value)) {
    *cursor = item_start;
    raise_error(6);
    return 0;
  }
  if (next == ',') source.take();
  return value;
} catch (...) {
  // An exception from scanning or converting is reported through files_store_failed.
  files_store_failed(kFileTransferExhausted);
}
