// The text input statements over arbitrary file bytes. A run of line inputs must give exactly
// the lines of the bytes before the end-of-file byte 26, split at CR, LF, CR LF and LF CR; a
// mix of line, item and number inputs raises only the input errors, and after it the line
// inputs still reach the end (error 62) within one read per byte.
#include <fstream>
#include <string>
#include <vector>

#include "files/file_statements.h"
#include "files/file_text.h"
#include "files/number_scan.h"
#include "fuzz_support.h"
#include "strings/string_store.h"

namespace {

constexpr int32_t kFile = 7;

std::vector<std::string> lines_of(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::string line;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      const char other = c == '\r' ? '\n' : '\r';
      if (k + 1 < text.size() && text[k + 1] == other) ++k;
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void open_with(const std::string& bytes) {
  {
    std::ofstream out("input.txt", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  file_open(string_literal_z("input.txt"), kOpenInput, 0, 0, kFile, 0, false);
  fuzz_check(fuzz_statement_end() == 0, "opening the input file");
}

}  // namespace

FUZZ_TARGET_STARTS_RUNTIME

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t order = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  StringDesc* target = fuzz_string("", false);

  open_with(bytes);
  const std::vector<std::string> expected = lines_of(bytes);
  for (size_t k = 0;; ++k) {
    file_line_input(kFile, target);
    const uint32_t code = fuzz_statement_end();
    if (code != 0) {
      fuzz_check(code == 62, "line input raised " + std::to_string(code));
      fuzz_check(k == expected.size(), "line count");
      break;
    }
    fuzz_check(k < expected.size() && text_of(target) == expected[k],
               "line " + std::to_string(k) + " is \"" + text_of(target) + "\"");
  }
  file_close(kFile, 1);
  fuzz_statement_end();

  open_with(bytes);
  bool ended = false;
  for (size_t k = 0; k < 2 * bytes.size() + 4 && !ended; ++k) {
    const int kind = (order >> (2 * (k % 4))) & 3;
    if (kind == 0) {
      file_line_input(kFile, target);
    } else if (kind == 1) {
      file_input_string(kFile, target);
    } else {
      file_input_number(kFile, kind == 2 ? kNumberSigned : kNumberFloat);
    }
    const uint32_t code = fuzz_statement_end();
    ended = code == 62;
    fuzz_check(ended || code == 0 || code == 6, "input raised " + std::to_string(code));
  }
  // A number input may stop before bytes that are no number; line inputs always move on.
  for (size_t k = 0; k <= bytes.size() + 1 && !ended; ++k) {
    file_line_input(kFile, target);
    ended = fuzz_statement_end() == 62;
  }
  fuzz_check(ended, "line inputs never reached the end");
  file_close(kFile, 1);
  fuzz_statement_end();
  string_free(target);
  return 0;
}
