// Serial ports: COMn: is /dev/ttyS(n-1), set up through termios, read and written with time-outs.
#pragma once
#include <cstdint>

#include "platform/file_io.h"

// The line settings a port is opened with.
struct SerialSetup {
  int32_t baud = 300;
  uint8_t parity = 1;      // 0 none, 1 even, 2 odd, 3 space, 4 mark
  uint8_t data_bits = 7;   // 5-8
  uint8_t stop_bits = 10;  // 10 one, 15 one and a half, 20 two
  bool ascii = false;
  bool no_rts = false;
};

// Opens port 1-255 for exclusive use; the descriptor, or -1 with the fault.
int platform_serial_open(int32_t port, bool read, bool write, FileFault* fault);
// Applies the settings; false when the device refuses them (or the baud rate is not one the
// system offers).
bool platform_serial_setup(int fd, const SerialSetup& setup);
void platform_serial_close(int fd);

// Reads up to count bytes, waiting at most wait_ms in all (0: only what is already there).
// The bytes read, or -1 with the fault.
int64_t platform_serial_read(int fd, void* buffer, int64_t count, uint32_t wait_ms,
                             FileFault* fault);
// Writes count bytes, waiting at most wait_ms in all (0: as long as it takes).
int64_t platform_serial_write(int fd, const void* buffer, int64_t count, uint32_t wait_ms,
                              FileFault* fault);
// Bytes waiting in the input queue, or -1 when the system cannot tell.
int64_t platform_serial_waiting(int fd);

// Test seam: every port opens this device instead (a pseudo-terminal); null restores the ports.
void platform_serial_device_override(const char* path);
