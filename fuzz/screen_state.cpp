// The screen block of a chain file over arbitrary bytes, on the start-up text screen: either an
// ordinary runtime error or a good screen, and a usable screen either way.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "screen/screen_state.h"
#include "screen_fixture.h"

FUZZ_TARGET_STARTS_RUNTIME

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  screen_fresh();
  const std::vector<uint8_t> block(data, data + size);
  BlockInput in{block.data(), int64_t(block.size())};
  restore_screen_state(in);
  const uint32_t code = fuzz_statement_end();
  // Any ordinary runtime error will do (5, 62, or the code of the operation that refused a value);
  // a critical one would end the program.
  fuzz_check(code < 300 || code > 313, "restoring raised " + std::to_string(code));
  fuzz_check(in.at >= 0 && in.at <= in.size, "read inside the block");
  screen_check_usable();
  return 0;
}
