// Connection specification texts: "TCP/IP:port" for a host, "TCP/IP:port:host" for a client.
#pragma once
#include <cstdint>
#include <string>

#include "strings/string_store.h"

constexpr int kSpecPartsMax = 10;

// The parsing table, reused by every parse: parts 1 to kSpecPartsMax.
extern std::string SpecParts[kSpecPartsMax];

struct NetSpec {
  bool well_formed;  // protocol TCP/IP and the part count the caller asked for
  int64_t port;      // rounded to the nearest integer, ties to even; may lie outside 0-65535
};

// Splits the text at every ":" into SpecParts and checks it needs exactly `parts` parts (3 for a
// client, 2 for a host). Texts of more than kSpecPartsMax parts are malformed.
NetSpec net_spec_parse(const StringDesc* text, int parts);

// Numeric value of a text as the program's number conversion reads it: leading blanks, then
// &H hexadecimal, &O octal, or a decimal number with an optional D or E exponent; what follows
// the number is ignored, and a text without one is 0.
double text_number_value(const uint8_t* text, int32_t length);
