// The clipboard's text conversions. Any Latin-1 text survives the way to UTF-8 and back; a
// decoding of arbitrary bytes (read from an allocation of their exact size) never gives more
// bytes than it was given, and keeps every ASCII byte of its input, in order: a broken
// sequence becomes "?" without swallowing the text after it.
#include <string>

#include "fuzz_support.h"
#include "platform/text_utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string utf8 = latin1_to_utf8(bytes);
  fuzz_check(utf8.size() <= 2 * bytes.size(), "encoding more than doubles the text");
  fuzz_check(utf8_to_latin1(utf8) == bytes, "Latin-1 text changed on its way back");

  const std::string decoded = utf8_to_latin1(bytes);
  fuzz_check(decoded.size() <= bytes.size(), "decoding gave more bytes than it was given");
  size_t at = 0;
  for (const char c : bytes) {
    if (uint8_t(c) >= 0x80) continue;
    at = decoded.find(c, at);
    fuzz_check(at != std::string::npos, "an ASCII byte was lost in decoding");
    ++at;
  }
  return 0;
}
