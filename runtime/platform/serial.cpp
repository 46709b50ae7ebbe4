// Serial ports over termios. Descriptors are non-blocking; waits are poll(2) with a deadline.
#include "platform/serial.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

std::string device_override;

struct BaudEntry {
  int32_t rate;
  speed_t code;
};

// The rates termios names; others are refused, as a port driver refuses a rate it cannot make.
constexpr BaudEntry kBaudRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

int64_t now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits until the descriptor is ready for the event; false when the deadline passed.
bool wait_ready(int fd, short event, int64_t deadline_ms, bool forever) {
  for (;;) {
    int timeout = -1;
    if (!forever) {
      int64_t left = deadline_ms - now_ms();
      if (left <= 0) return false;
      timeout = int(left);
    }
    pollfd p = {fd, event, 0};
    int r = poll(&p, 1, timeout);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

void platform_serial_device_override(const char* path) {
  device_override = path ? path : "";
}

int platform_serial_open(int32_t port, bool read, bool write, FileFault* fault) {
  char name[32];
  std::snprintf(name, sizeof name, "/dev/ttyS%d", int(port) - 1);
  const char* path = device_override.empty() ? name : device_override.c_str();
  int flags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  int fd;
  do {
    fd = open(path, flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *fault = platform_file_fault(errno, path);
    return -1;
  }
  if (!isatty(fd)) {
    close(fd);
    *fault = FileFault::not_ready;
    return -1;
  }
  // No sharing: later opens of the device fail while this one holds it.
  ioctl(fd, TIOCEXCL);
  *fault = FileFault::none;
  return fd;
}

bool platform_serial_setup(int fd, const SerialSetup& setup) {
  termios t;
  if (tcgetattr(fd, &t) != 0) return false;
  speed_t speed = 0;
  bool known = false;
  for (const BaudEntry& e : kBaudRates) {
    if (e.rate == setup.baud) {
      speed = e.code;
      known = true;
    }
  }
  if (!known) return false;
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
  switch (setup.data_bits) {
    case 5:
      t.c_cflag |= CS5;
      break;
    case 6:
      t.c_cflag |= CS6;
      break;
    case 7:
      t.c_cflag |= CS7;
      break;
    default:
      t.c_cflag |= CS8;
      break;
  }
  // With five data bits the UART sends one and a half stop bits for the two-stop-bit setting.
  if (setup.stop_bits != 10) t.c_cflag |= CSTOPB;
  switch (setup.parity) {
    case 1:
      t.c_cflag |= PARENB;
      break;
    case 2:
      t.c_cflag |= PARENB | PARODD;
      break;
    case 3:
      t.c_cflag |= PARENB | CMSPAR;
      break;
    case 4:
      t.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    default:
      break;
  }
  // The port keeps its settings from one open to the next: parity checking is set either way.
  if (setup.parity != 0) {
    t.c_iflag |= INPCK;
  } else {
    t.c_iflag &= ~tcflag_t(INPCK);
  }
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return false;
  if (tcsetattr(fd, TCSANOW, &t) != 0) return false;
  // A device without modem lines (a pseudo-terminal) has no RTS to set.
  int rts = TIOCM_RTS;
  ioctl(fd, setup.no_rts ? TIOCMBIC : TIOCMBIS, &rts);
  return true;
}

void platform_serial_close(int fd) {
  close(fd);
}

int64_t platform_serial_read(int fd, void* buffer, int64_t count, uint32_t wait_ms,
                             FileFault* fault) {
  *fault = FileFault::none;
  const int64_t deadline = now_ms() + wait_ms;
  int64_t done = 0;
  while (done < count) {
    ssize_t got = read(fd, static_cast<uint8_t*>(buffer) + done, size_t(count - done));
    if (got > 0) {
      done += got;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno != EAGAIN) {
      *fault = platform_file_fault(errno, nullptr);
      return done > 0 ? done : -1;
    }
    if (wait_ms == 0 || !wait_ready(fd, POLLIN, deadline, false)) break;
  }
  return done;
}

int64_t platform_serial_write(int fd, const void* buffer, int64_t count, uint32_t wait_ms,
                              FileFault* fault) {
  *fault = FileFault::none;
  const int64_t deadline = now_ms() + wait_ms;
  int64_t done = 0;
  while (done < count) {
    ssize_t put = write(fd, static_cast<const uint8_t*>(buffer) + done, size_t(count - done));
    if (put > 0) {
      done += put;
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno != EAGAIN) {
      *fault = platform_file_fault(errno, nullptr);
      return done > 0 ? done : -1;
    }
    if (!wait_ready(fd, POLLOUT, deadline, wait_ms == 0)) break;
  }
  return done;
}

int64_t platform_serial_waiting(int fd) {
  int waiting = 0;
  if (ioctl(fd, FIONREAD, &waiting) != 0) return -1;
  return waiting;
}
