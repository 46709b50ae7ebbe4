// Parsing of connection specification texts.
#include "net/net_spec.h"

#include <cmath>
#include <cstdlib>

std::string SpecParts[kSpecPartsMax];

namespace {

bool is_digit(uint8_t c) {
  return c >= '0' && c <= '9';
}

int digit_value(uint8_t c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Nearest integer, ties to even. Values far outside the port range only need to stay outside.
int64_t round_half_even(double value) {
  if (!(std::fabs(value) <= 1e9)) return -1;
  const double below = std::floor(value);
  const double fraction = value - below;
  int64_t result = int64_t(below);
  if (fraction > 0.5 || (fraction == 0.5 && (result & 1) != 0)) ++result;
  return result;
}

}  // namespace

double text_number_value(const uint8_t* text, int32_t length) {
  int32_t i = 0;
  while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i + 1 < length && text[i] == '&') {
    const uint8_t kind = uint8_t(text[i + 1] | 0x20);
    const int base = kind == 'h' ? 16 : kind == 'o' ? 8 : 0;
    if (base != 0) {
      double value = 0;
      for (i += 2; i < length && digit_value(text[i]) < base; ++i) {
        value = value * base + digit_value(text[i]);
      }
      return value;
    }
  }
  // Copy the decimal shape into a C text for strtod, D exponents written as E.
  std::string number;
  if (i < length && (text[i] == '+' || text[i] == '-')) number += char(text[i++]);
  bool digits = false;
  while (i < length && is_digit(text[i])) number += char(text[i++]), digits = true;
  if (i < length && text[i] == '.') {
    number += '.';
    for (++i; i < length && is_digit(text[i]); ++i) number += char(text[i]), digits = true;
  }
  if (!digits) return 0;
  if (i < length && ((text[i] | 0x20) == 'd' || (text[i] | 0x20) == 'e')) {
    std::string exponent = "e";
    int32_t j = i + 1;
    if (j < length && (text[j] == '+' || text[j] == '-')) exponent += char(text[j++]);
    // Leading zeros do not count. Past 18 digits the exponent lies beyond anything a double
    // or any text's own digits could make up for: the first 18 give the same infinity or zero.
    bool exponent_digits = false;
    int n = 0;
    for (; j < length && is_digit(text[j]); ++j) {
      exponent_digits = true;
      if (n == 0 && text[j] == '0') continue;
      if (n < 18) exponent += char(text[j]), ++n;
    }
    if (exponent_digits) number += n == 0 ? exponent + '0' : exponent;
  }
  return std::strtod(number.c_str(), nullptr);
}

NetSpec net_spec_parse(const StringDesc* text, int parts) {
  NetSpec spec{false, 0};
  int count = 0;
  int32_t start = 0;
  for (int32_t i = 0; i <= text->length; ++i) {
    if (i < text->length && text->text[i] != ':') continue;
    if (count == kSpecPartsMax) return spec;
    SpecParts[count++].assign(reinterpret_cast<const char*>(text->text) + start, size_t(i - start));
    start = i + 1;
  }
  if (count != parts) return spec;
  std::string protocol = SpecParts[0];
  for (char& c : protocol) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  if (protocol != "TCP/IP") return spec;
  const double value = text_number_value(reinterpret_cast<const uint8_t*>(SpecParts[1].data()),
                                         int32_t(SpecParts[1].size()));
  spec.well_formed = true;
  spec.port = round_half_even(value);
  return spec;
}
