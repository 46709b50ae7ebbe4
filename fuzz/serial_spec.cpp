// Serial port specifications: arbitrary names, read through an allocation of their exact size.
// A name that is a port specification and well formed carries settings the port can take;
// the letters' case never matters; a name that does not start "COMn:" is no port.
#include <string>
#include <vector>

#include "files/serial_spec.h"
#include "fuzz_support.h"

namespace {

bool same(const SerialSpec& a, const SerialSpec& b) {
  return a.is_port == b.is_port && a.malformed == b.malformed && a.port == b.port &&
         a.baud == b.baud && a.parity == b.parity && a.data_bits == b.data_bits &&
         a.stop_bits == b.stop_bits && a.ascii == b.ascii && a.line_feed == b.line_feed &&
         a.no_rts == b.no_rts && a.cd_ms == b.cd_ms && a.cs_ms == b.cs_ms && a.ds_ms == b.ds_ms &&
         a.op_ms == b.op_ms;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> name(data, data + size);
  const SerialSpec spec = serial_spec_parse(name.data(), int32_t(name.size()));

  std::vector<uint8_t> flipped(name);
  for (uint8_t& c : flipped) {
    if (c >= 'a' && c <= 'z') {
      c = uint8_t(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = uint8_t(c - 'A' + 'a');
    }
  }
  fuzz_check(same(spec, serial_spec_parse(flipped.data(), int32_t(flipped.size()))),
             "the case of the letters changed the result");

  const bool com = size >= 5 && (data[0] | 0x20) == 'c' && (data[1] | 0x20) == 'o' &&
                   (data[2] | 0x20) == 'm' && data[3] >= '0' && data[3] <= '9';
  if (!com) fuzz_check(!spec.is_port, "a name without COMn: is no port");
  // A number with a leading zero names port 0, which does not exist.
  if (com && data[3] == '0') fuzz_check(!spec.is_port || spec.malformed, "port 0");
  if (!spec.is_port || spec.malformed) return 0;
  fuzz_check(spec.port >= 1 && spec.port <= 255, "port number");
  fuzz_check(spec.baud >= 0, "baud rate");
  fuzz_check(spec.parity <= 5, "parity");
  fuzz_check(spec.data_bits >= 5 && spec.data_bits <= 8, "data bits");
  fuzz_check(spec.stop_bits == 10 || spec.stop_bits == 15 || spec.stop_bits == 20, "stop bits");
  fuzz_check(spec.ascii <= 1 && spec.line_feed <= 1 && spec.no_rts <= 1, "flags");
  fuzz_check(spec.line_feed == 0 || spec.ascii == 1, "LF without ASC");
  fuzz_check(
      spec.cd_ms <= 65535 && spec.cs_ms <= 65535 && spec.ds_ms <= 65535 && spec.op_ms <= 65535,
      "time-outs");
  return 0;
}
