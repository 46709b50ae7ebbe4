// The emulated I/O ports: keyboard data, display status and the palette DAC.
#pragma once
#include <cstdint>

// Ports 0-65535 (-32768..-1 count modulo 65536; others raise 6 and give 0):
//   0x60   keyboard data: the last make or break code
//   0x3DA  display status: bits 3 and 0 set while a vertical retrace runs or since the last read
//          after one began (the read clears that latch)
//   0x3C7  write: the palette entry to read next; read: 3 after such a write, else 0
//   0x3C8  write: the palette entry to write next; read: that entry's number
//   0x3C9  palette data: red, green, blue of the entry, 6 bits each; after the third value the
//          entry changes (a write) and the next entry follows
// Every other port reads 0xFF and ignores writes. Values to write are 0-255 (others raise 5).
int32_t port_in(int64_t port);
void port_out(int64_t port, int64_t value);

// Start-up: entry 0 for reading and writing, no value half written.
void ports_reset();
