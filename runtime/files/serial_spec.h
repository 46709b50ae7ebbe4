// The serial port specification of a file name: "COMn:" followed by line settings and options.
#pragma once
#include <cstdint>

struct SerialSpec {
  bool is_port = false;    // the name is a port specification
  bool malformed = false;  // a port specification that breaks the rules
  int32_t port = 0;
  int32_t baud = 300;
  uint8_t parity = 1;  // 0 N, 1 E, 2 O, 3 S, 4 M, 5 PE
  uint8_t data_bits = 7;
  uint8_t stop_bits = 10;  // 10, 15 or 20 for 1, 1.5 and 2
  uint8_t ascii = 0;
  uint8_t line_feed = 0;
  uint8_t no_rts = 0;
  uint32_t cd_ms = 0;
  uint32_t cs_ms = 1000;
  uint32_t ds_ms = 1000;
  uint32_t op_ms = 10000;
};

// Parses a name; a name that is not a port specification comes back with is_port false.
SerialSpec serial_spec_parse(const uint8_t* name, int32_t length);
