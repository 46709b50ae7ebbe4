// The data statements' reader over an arbitrary data block, read as a program would: strings
// and numbers of every type in the order the input chooses. The block is an allocation of its
// exact size, the cursor only moves forward and stays inside it, and every item read either
// moves the cursor or raises an error, so the reading ends.
#include <string>
#include <vector>

#include "files/data_read.h"
#include "files/number_scan.h"
#include "fuzz_support.h"
#include "strings/string_store.h"

FUZZ_TARGET_STARTS_RUNTIME

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t order = data[0];
  const std::vector<uint8_t> block(data + 1, data + size);
  const int64_t length = int64_t(block.size());
  int64_t cursor = 0;
  StringDesc* target = fuzz_string("", false);
  for (int item = 0; item <= length; ++item) {
    const int64_t before = cursor;
    const int kind = (order >> (2 * (item % 4))) & 3;
    if (kind == 3) {
      data_read_string(block.data(), &cursor, length, target);
    } else {
      data_read_number(block.data(), &cursor, length, kind);
    }
    const uint32_t code = fuzz_statement_end();
    fuzz_check(cursor >= before && cursor <= length, "cursor stays in the block");
    if (code != 0) {
      fuzz_check(code == 2 || code == 4 || code == 6, "error " + std::to_string(code));
      if (code == 4) break;  // out of data
      ++cursor;              // a program would skip the bad item some other way
      if (cursor > length) break;
      continue;
    }
    fuzz_check(cursor > before || before == length, "an item read nothing");
    if (kind == 3) fuzz_check(target->length <= length, "string longer than the block");
  }
  string_free(target);
  return 0;
}
