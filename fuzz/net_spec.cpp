// TCP/IP connection texts and the number reading of their port: arbitrary texts, read through
// an allocation of their exact size. A well-formed text has the protocol and the part count
// asked for, its parts joined by ":" give back the text, and the port is the nearest integer of
// the number the conversion reads (or outside 0-65535 when that is far out).
#include <cmath>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "net/net_spec.h"
#include "strings/string_store.h"

FUZZ_TARGET_STARTS_RUNTIME

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int parts = 2 + (data[0] & 1);
  std::vector<uint8_t> text(data + 1, data + size);
  StringDesc* s = string_fixed(text.data(), uint32_t(text.size()), true);
  const NetSpec spec = net_spec_parse(s, parts);
  fuzz_statement_end();
  if (!spec.well_formed) return 0;

  std::string joined = SpecParts[0];
  for (int k = 1; k < parts; ++k) joined += ":" + SpecParts[k];
  fuzz_check(joined == std::string(text.begin(), text.end()), "parts join to the text");
  std::string protocol = SpecParts[0];
  for (char& c : protocol) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
  fuzz_check(protocol == "TCP/IP", "protocol");

  const double value = text_number_value(reinterpret_cast<const uint8_t*>(SpecParts[1].data()),
                                         int32_t(SpecParts[1].size()));
  if (std::fabs(value) <= 1e6) {
    fuzz_check(std::fabs(double(spec.port) - value) <= 0.5, "port is the nearest integer");
  } else {
    fuzz_check(spec.port < 0 || spec.port > 65535, "a far-out port stays outside the range");
  }
  return 0;
}
