// IPv4 stream sockets on POSIX.
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Kept per thread, so a receive on one thread never overwrites the error another thread is about
// to read; it goes back to 0 after each successful receive.
thread_local int32_t last_receive_error = 0;

// The address is stored as given, so it must already be in network byte order; only the port is
// converted from host order here.
sockaddr_in ipv4_address(uint32_t address, uint16_t port) {
  sockaddr_in sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = address;
  return sa;
}
}  // namespace

bool socket_resolve_ipv4(const char* host, uint32_t* address) {
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Only IPv4 stream results are asked for, and only the first one found is used.
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  // The list is freed only after the address has been copied out, since ai_addr points into it.
  freeaddrinfo(found);
  return true;
}

int32_t socket_tcp_new() {
  // Close-on-exec keeps the descriptor out of any program started with exec.
  return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
}

bool socket_connect(int32_t socket, uint32_t address, uint16_t port) {
  const sockaddr_in sa = ipv4_address(address, port);
  int rc;
  // A connect interrupted by a signal is tried again; any other failure returns false.
  do {
    rc = ::connect(socket, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool socket_listen_any(int32_t socket, uint16_t port) {
  // A port left in TIME_WAIT by an earlier run can be listened on again at once.
  const int on = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // INADDR_ANY is converted to network byte order, as ipv4_address expects.
  const sockaddr_in sa = ipv4_address(htonl(INADDR_ANY), port);
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) return false;
  // The system lowers a larger backlog to its own limit.
  return ::listen(socket, INT_MAX) == 0;
}

int32_t socket_local_port(int32_t socket) {
  sockaddr_in sa;
  socklen_t length = sizeof sa;
  // After binding to port 0, this reads back the port the system chose.
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&sa), &length) != 0) return -1;
  return ntohs(sa.sin_port);
}

bool socket_set_nonblocking(int32_t socket) {
  const int flags = fcntl(socket, F_GETFL, 0);
  // The current flags are read first so that O_NONBLOCK is added to them rather than replacing
  // them.
  return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

int32_t socket_accept(int32_t socket) {
  int fd;
  do {
    // The peer's address is not wanted, so both address arguments are null; close-on-exec is set
    // in the same call.
    fd = ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int32_t socket_receive(int32_t socket, void* buffer, int32_t length) {
  ssize_t n;
  do {
    n = ::recv(socket, buffer, size_t(length), 0);
  } while (n < 0 && errno == EINTR);
  // errno is saved at once, before any other call can change it: for example EAGAIN when a
  // non-blocking socket has nothing waiting.
  last_receive_error = n < 0 ? errno : 0;
  return n < 0 ? -1 : int32_t(n);
}

int32_t socket_send(int32_t socket, const void* bytes, int32_t length) {
  ssize_t n;
  do {
    // MSG_NOSIGNAL makes a send to a closed peer return -1 instead of raising SIGPIPE. A partial
    // send returns the count actually sent.
    n = ::send(socket, bytes, size_t(length), MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : int32_t(n);
}

void socket_close(int32_t socket) {
  ::close(socket);
}

int32_t socket_last_error() {
  return last_receive_error;
}
