// Parser of serial port specifications such as "COM1:9600,N,8,1,RS,CS2000".
#include "files/serial_spec.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Upper bound for every numeric option value, and the cap on the computed OP default.
constexpr uint32_t kLargestOptionValue = 65535;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_letter(char c) {
  return c >= 'A' && c <= 'Z';
}

// Strips only spaces, and only at the ends; an empty or all-space string gives "".
std::string trimmed(const std::string& s) {
  size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

// A whole decimal number, at most limit; false for anything else.
bool parse_number(const std::string& s, uint64_t limit, uint64_t* value) {
  if (s.empty()) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (!is_digit(c)) return false;
    v = v * 10 + uint64_t(c - '0');
    // Checks the limit after each digit, so the value never grows past limit times ten plus nine.
    // Leading zeros are accepted, so "007" gives 7; "70000" against 65535 fails at its fifth
    // digit.
    if (v > limit) return false;
  }
  *value = v;
  return true;
}

// The order matters: kCd through kRb take a value, and kOptionCount sizes the per-option arrays.
enum Option { kRs, kAscBin, kLf, kCd, kCs, kDs, kOp, kTb, kRb, kOptionCount, kNotOption };

// The keyword an item starts with; the text after it goes to rest.
Option option_of(const std::string& item, std::string* rest) {
  // The keyword is the leading run of upper-case letters, so the caller must upper-case first. For
  // example, "CS2000" gives "CS" with rest "2000". A bare "N" or "E" is no keyword, so parity
  // letters fall to the positional fields.
  size_t n = 0;
  while (n < item.size() && is_letter(item[n])) ++n;
  const std::string word = item.substr(0, n);
  *rest = trimmed(item.substr(n));
  static const struct {
    const char* word;
    Option option;
  } kWords[] = {{"RS", kRs}, {"ASC", kAscBin}, {"BIN", kAscBin}, {"LF", kLf}, {"CD", kCd},
                {"CS", kCs}, {"DS", kDs},      {"OP", kOp},      {"TB", kTb}, {"RB", kRb}};
  for (const auto& w : kWords) {
    if (word == w.word) return w.option;
  }
  return kNotOption;
}

// The index picks the field: 0 is baud, 1 parity, 2 data bits, and anything later is stop bits. An
// empty item keeps the default, yet the caller still counts it.
bool parse_positional(int index, const std::string& item, SerialSpec* spec, bool* stop_given) {
  if (item.empty()) return true;
  uint64_t v = 0;
  switch (index) {
    case 0:
      if (!parse_number(item, 0x7FFFFFFF, &v)) return false;
      spec->baud = int32_t(v);
      return true;
    case 1: {
      static const char* kParities[] = {"N", "E", "O", "S", "M", "PE"};
      for (int p = 0; p < 6; ++p) {
        if (item == kParities[p]) {
          // The list position becomes the parity code, in the order the header gives.
          spec->parity = uint8_t(p);
          return true;
        }
      }
      return false;
    }
    case 2:
      if (!parse_number(item, 8, &v) || v < 5) return false;
      spec->data_bits = uint8_t(v);
      return true;
    default:
      *stop_given = true;
      if (item == "1") {
        // Stop bits are kept times ten, so 1.5 fits an integer.
        spec->stop_bits = 10;
      } else if (item == "1.5") {
        spec->stop_bits = 15;
      } else if (item == "2") {
        spec->stop_bits = 20;
      } else {
        return false;
      }
      return true;
  }
}

}  // namespace

SerialSpec serial_spec_parse(const uint8_t* name, int32_t length) {
  SerialSpec spec;
  // A negative length becomes an empty string, which then fails the size check.
  std::string s(reinterpret_cast<const char*>(name), size_t(std::max(length, 0)));
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  // "COMn:" needs at least five characters.
  if (s.size() < 5 || s.compare(0, 3, "COM") != 0) return spec;
  size_t colon = 3;
  while (colon < s.size() && is_digit(s[colon])) ++colon;
  if (colon == 3 || colon >= s.size() || s[colon] != ':') return spec;
  spec.is_port = true;

  // A port number written with a leading zero names port 0, which does not exist.
  uint64_t port = 0;
  // Limits the port to 1..255.
  if (s[3] == '0' || !parse_number(s.substr(3, colon - 3), 255, &port) || port < 1) {
    spec.malformed = true;
    return spec;
  }
  spec.port = int32_t(port);

  std::vector<std::string> items;
  size_t start = colon + 1;
  for (;;) {
    size_t comma = s.find(',', start);
    // With no comma, npos takes the rest. A trailing comma adds an empty last item, and "COM1:"
    // yields one empty item.
    items.push_back(trimmed(s.substr(start, comma == std::string::npos ? comma : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }

  bool given[kOptionCount] = {};
  uint32_t values[kOptionCount] = {};
  bool stop_given = false;
  bool ascii = false;
  int positional = 0;
  for (const std::string& item : items) {
    std::string rest;
    const Option option = option_of(item, &rest);
    if (option == kNotOption) {
      if (positional >= 4 || !parse_positional(positional, item, &spec, &stop_given)) {
        spec.malformed = true;
        return spec;
      }
      ++positional;
      continue;
    }
    // After any keyword, a later plain item fails the positional check.
    positional = 4;  // options end the positional fields
    if (given[option]) {
      spec.malformed = true;
      return spec;
    }
    given[option] = true;
    const bool takes_value = option >= kCd && option <= kRb;
    if (!takes_value) {
      if (!rest.empty()) {
        spec.malformed = true;
        return spec;
      }
      // ASC and BIN share one slot, so giving both counts as a repeat.
      if (option == kAscBin) ascii = item.compare(0, 3, "ASC") == 0;
      continue;
    }
    uint64_t v = 0;
    if (rest.empty()) {
      // A keyword with no number takes 1000 for CS or DS, 10000 for OP, and otherwise 0.
      v = option == kCs || option == kDs ? 1000 : option == kOp ? 10000 : 0;
    } else if (!parse_number(rest, kLargestOptionValue, &v)) {
      spec.malformed = true;
      return spec;
    }
    values[option] = uint32_t(v);
  }

  // For example, "COM1:110,N,5" gives 15, while any baud above 110 gives 10.
  if (!stop_given) spec.stop_bits = spec.baud > 110 ? 10 : spec.data_bits == 5 ? 15 : 20;
  spec.no_rts = given[kRs] ? 1 : 0;
  spec.ascii = ascii ? 1 : 0;
  spec.line_feed = given[kLf] && ascii ? 1 : 0;
  spec.cd_ms = given[kCd] ? values[kCd] : 0;
  spec.cs_ms = given[kCs] ? values[kCs] : 1000;
  spec.ds_ms = given[kDs] ? values[kDs] : 1000;
  // With CD 0 and DS 7000 this is 70000, capped to 65535.
  spec.op_ms = given[kOp]
                   ? values[kOp]
                   : std::min<uint32_t>(std::max(spec.cd_ms, spec.ds_ms) * 10, kLargestOptionValue);
  return spec;
}
