// Number-to-text conversions of arbitrary bit patterns: the rendering's shape, and that it reads
// back as the same value to the precision it promises.
#include <cmath>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "net/net_spec.h"
#include "numbers/number_text.h"

namespace {

// " 1.5", "-.25", " 1.234568E+07", " 1D+300": a sign or a space, then a number the conversion
// reads back.
void check_rendering(const std::string& text, double value, double precision, char letter) {
  fuzz_check(!text.empty() && text.size() < size_t(kRenderSize), "rendering length");
  fuzz_check(text[0] == ' ' || text[0] == '-', "rendering starts with a sign or space: " + text);
  if (std::isnan(value) || std::isinf(value)) return;
  fuzz_check((text[0] == '-') == std::signbit(value) || value == 0,
             "sign of the rendering: " + text);
  for (size_t k = 1; k < text.size(); ++k) {
    const char c = text[k];
    fuzz_check((c >= '0' && c <= '9') || c == '.' || c == letter || c == '+' || c == '-',
               "rendering character: " + text);
  }
  const double back =
      text_number_value(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
  const double tolerance = std::fabs(value) * precision;
  if (std::isinf(back)) return;  // the largest values round up past the type's range
  fuzz_check(std::fabs(back - value) <= tolerance || (value != 0 && std::fabs(value) < 1e-300),
             "rendering reads back: " + text);
}

}  // namespace

FUZZ_TARGET_STARTS_RUNTIME

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  double d;
  float f;
  std::memcpy(&d, data, 8);
  std::memcpy(&f, data, 4);
  char out[kRenderSize];
  const int32_t dn = double_text_render(d, out);
  check_rendering(std::string(out, size_t(dn)), d, 1e-14, 'D');
  const int32_t fn = single_text_render(f, out);
  check_rendering(std::string(out, size_t(fn)), double(f), 1e-6, 'E');

  int64_t i;
  std::memcpy(&i, data, 8);
  const std::string it = text_of(number_text(i));
  fuzz_check(it == (i < 0 ? "" : " ") + std::to_string(i), "64-bit integer text");
  const std::string ut = text_of(number_text(uint64_t(i)));
  fuzz_check(ut == " " + std::to_string(uint64_t(i)), "unsigned 64-bit integer text");
  const std::string st = text_of(number_text(int16_t(i)));
  fuzz_check(st == (int16_t(i) < 0 ? "" : " ") + std::to_string(int16_t(i)), "16-bit text");
  fuzz_statement_end();
  return 0;
}
