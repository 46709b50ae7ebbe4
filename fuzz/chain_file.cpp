// Chain files over arbitrary bytes, read as a chained start reads them: either an
// ordinary runtime error or the directory the file carries, byte for byte, and a usable screen
// either way.
#include <cstring>
#include <string>
#include <vector>

#include "files/chain.h"
#include "fuzz_support.h"
#include "screen/screen_state.h"
#include "screen_fixture.h"

FUZZ_TARGET_STARTS_RUNTIME

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  screen_fresh();
  const std::vector<uint8_t> file(data, data + size);
  BlockInput in{file.data(), int64_t(file.size())};
  std::string directory;
  const bool read = chain_file_read(in, &directory);
  const uint32_t code = fuzz_statement_end();
  fuzz_check(read == (code == 0), "the result says whether an error was raised");
  // Any ordinary runtime error will do (5, 62, or the code of the operation that refused a value);
  // a critical one would end the program.
  fuzz_check(code < 300 || code > 313, "reading raised " + std::to_string(code));
  if (read) {
    int32_t length;
    std::memcpy(&length, data + 4, 4);
    fuzz_check(directory.size() <= size_t(length) &&
                   std::memcmp(directory.data(), data + 8, directory.size()) == 0,
               "the directory is the file's");
  }
  screen_check_usable();
  return 0;
}
