// Font files from outside: each input is loaded as an outline font and, when it is one, a line
// of every printable byte is printed with it on a palette and a 32-bit image. A file that is no
// font gives -1; nothing crashes or hangs.
#include <string>

#include "errors/errors.h"
#include "fuzz_support.h"
#include "graphics/font_load.h"
#include "screen/image.h"
#include "screen/image_handles.h"
#include "screen/text_output.h"
#include "screen_fixture.h"

FUZZ_TARGET_STARTS_RUNTIME

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  screen_fresh();
  const int32_t height = 4 + int32_t(size % 29);
  const int32_t font = font_load_bytes(data, size, height, int32_t(size % 3) == 0 ? 16 : 5);
  fuzz_check(fuzz_statement_end() == 0, "loading raises nothing");
  fuzz_check(font == -1 || font >= 32, "a font number or -1");
  if (font < 0) return 0;
  std::string line;
  for (int c = 32; c < 256; ++c) line += char(c);
  for (int32_t mode : {13, 32}) {
    const int32_t handle = image_new(160, 3 * height, mode, 1);
    dest_set(handle);
    font_set(font, handle, 1);
    print_bytes(reinterpret_cast<const uint8_t*>(line.data()), int32_t(line.size()), 1);
    fuzz_check(fuzz_statement_end() == 0, "printing raises nothing");
    image_free(handle, 1);
  }
  font_free(font);
  fuzz_check(fuzz_statement_end() == 0, "an unused font is freed");
  return 0;
}
