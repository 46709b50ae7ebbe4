// TCP/IP connections over non-blocking sockets: opening, accepting, receiving into a doubling
// buffer, and the reads and writes of the file layer.
#include "net/tcp.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "errors/errors.h"
#include "net/address_lookup.h"
#include "net/net_handles.h"
#include "net/net_spec.h"
#include "platform/sockets.h"

// Set from the system after a failed receive and never cleared here, so it holds the last such
// error.
int32_t net_socket_error = 0;

namespace {

constexpr int32_t kErrorIllegalCall = 5;
constexpr int32_t kErrorBadFileNumber = 52;
constexpr int32_t kErrorInvalidHandle = 258;
constexpr int32_t kFirstBufferBytes = 1024;
// The buffer stops growing here, so its capacity stays a positive 32-bit count.
constexpr int32_t kLargestBuffer = int32_t{1} << 30;

Endpoint* endpoint_new(uint8_t role, int32_t socket, int32_t port) {
  Endpoint* e = EndpointList.take();
  e->protocol = kProtocolTcpIp;
  e->role = role;
  // The socket lives in its own allocation, deleted by endpoint_close.
  e->socket = new int32_t(socket);
  e->port = port;
  return e;
}

int32_t connection_new(uint8_t role, int32_t socket, int32_t port) {
  ConnectionStream* s = ConnectionStreamList.take();
  s->stream_kind = kProtocolTcpIp;
  s->endpoint = endpoint_new(role, socket, port);
  // Each connection has its own stream record and endpoint; the handle's entry points at the
  // stream.
  return special_handle_take(kHandleConnection, s);
}

ConnectionStream* connection_of(int32_t handle) {
  SpecialHandleEntry* e = special_handle_entry(handle);
  // A host handle also gives null, so the stream operations refuse listening handles.
  if (e == nullptr || e->kind != kHandleConnection) return nullptr;
  return static_cast<ConnectionStream*>(e->record);
}

// The connection of a handle, or null after raising 52.
ConnectionStream* connection_checked(int32_t handle) {
  ConnectionStream* s = connection_of(handle);
  if (s == nullptr) raise_error(kErrorBadFileNumber);
  return s;
}

// Moves whatever has arrived into the stream's buffer, doubling it while the system keeps
// filling it.
void receive(ConnectionStream* s) {
  // The buffer is made on the first receive; if malloc fails, capacity stays 0, nothing is
  // received and the next call tries again.
  if (s->capacity == 0) {
    s->received = static_cast<uint8_t*>(std::malloc(kFirstBufferBytes));
    if (s->received == nullptr) return;
    s->capacity = kFirstBufferBytes;
  }
  // Reading goes on only while a receive fills the buffer exactly: with 1024 bytes of capacity and
  // 1024 arrived it doubles to 2048 and reads again, and 300 more leave 1324 and stop.
  for (;;) {
    if (s->length == s->capacity) {
      // At the limit a full buffer stops receiving; further bytes stay unread until a read lowers
      // length.
      if (s->capacity >= kLargestBuffer) return;
      void* grown = std::realloc(s->received, size_t(s->capacity) * 2);
      if (grown == nullptr) return;
      s->received = static_cast<uint8_t*>(grown);
      s->capacity *= 2;
    }
    const int32_t n =
        socket_receive(*s->endpoint->socket, s->received + s->length, s->capacity - s->length);
    // A negative count records the system's error and ends this round with what arrived so far; 0
    // also ends it.
    if (n < 0) {
      net_socket_error = socket_last_error();
      return;
    }
    if (n == 0) return;
    s->length += n;
    if (s->length != s->capacity) return;
  }
}

void endpoint_close(Endpoint* e) {
  if (e->protocol == kProtocolTcpIp) {
    socket_close(*e->socket);
    delete e->socket;
  }
  EndpointList.give(e);
}

void connection_close(int32_t handle, ConnectionStream* s) {
  endpoint_close(s->endpoint);
  // received is null for a stream that never received, since take() zeroes the record, and free
  // ignores null.
  std::free(s->received);
  ConnectionStreamList.give(s);
  special_handle_release(handle);
}

}  // namespace

int32_t client_connect(const char* host, int64_t port) {
  // Every failure here returns 0 without raising an error.
  if (port < 0 || port > 65535) return 0;
  uint32_t address;
  if (!socket_resolve_ipv4(host, &address)) return 0;
  const int32_t socket = socket_tcp_new();
  if (socket < 0) return 0;
  // The socket is made non-blocking only after socket_connect succeeds.
  if (!socket_connect(socket, address, uint16_t(port)) || !socket_set_nonblocking(socket)) {
    socket_close(socket);
    return 0;
  }
  return connection_new(kRoleClient, socket, int32_t(port));
}

int32_t open_client(StringDesc* spec) {
  if (error_is_pending()) return 0;
  const NetSpec parsed = net_spec_parse(spec, 3);
  // A malformed spec raises 5, while a bad port or unreachable host only returns 0.
  if (!parsed.well_formed) {
    raise_error(kErrorIllegalCall);
    return 0;
  }
  // A name with a zero byte in it names no host.
  if (SpecParts[2].find('\0') != std::string::npos) return 0;
  return client_connect(SpecParts[2].c_str(), parsed.port);
}

int32_t open_host(StringDesc* spec) {
  if (error_is_pending()) return 0;
  const NetSpec parsed = net_spec_parse(spec, 2);
  if (!parsed.well_formed) {
    raise_error(kErrorIllegalCall);
    return 0;
  }
  if (parsed.port < 0 || parsed.port > 65535) return 0;
  const int32_t socket = socket_tcp_new();
  if (socket < 0) return 0;
  if (!socket_listen_any(socket, uint16_t(parsed.port)) || !socket_set_nonblocking(socket)) {
    socket_close(socket);
    return 0;
  }
  // Port 0 lets the system choose; the host reports the port it really listens on.
  const int32_t port = parsed.port == 0 ? socket_local_port(socket) : int32_t(parsed.port);
  return special_handle_take(kHandleHost, endpoint_new(kRoleHost, socket, port));
}

int32_t accept_connection(int32_t host) {
  if (error_is_pending()) return 0;
  SpecialHandleEntry* e = special_handle_entry(host);
  // A missing or non-host handle raises 258 here, where connection_address raises 52.
  if (e == nullptr || e->kind != kHandleHost) {
    raise_error(kErrorInvalidHandle);
    return 0;
  }
  const Endpoint* listener = static_cast<Endpoint*>(e->record);
  const int32_t socket = socket_accept(*listener->socket);
  // A negative socket from socket_accept gives 0 with no error.
  if (socket < 0) return 0;
  if (!socket_set_nonblocking(socket)) {
    socket_close(socket);
    return 0;
  }
  return connection_new(kRoleAccepted, socket, listener->port);
}

StringDesc* connection_address(int32_t host) {
  if (error_is_pending()) return string_new(0, true);
  SpecialHandleEntry* e = special_handle_entry(host);
  if (e == nullptr || e->kind != kHandleHost) {
    raise_error(kErrorBadFileNumber);
    return string_new(0, true);
  }
  const int32_t port = static_cast<Endpoint*>(e->record)->port;
  // The lookup may wait about five seconds; without an address the loopback one stands in.
  // Example: a host on 8080 gives "TCP/IP:8080:" then the address.
  std::string address = external_address_lookup();
  if (address.empty()) address = "127.0.0.1";
  const std::string text = "TCP/IP:" + std::to_string(port) + ":" + address;
  StringDesc* result = string_new(uint32_t(text.size()), true);
  std::memcpy(result->text, text.data(), text.size());
  return result;
}

bool net_is_connection(int32_t handle) {
  return connection_of(handle) != nullptr;
}

void net_write(int32_t handle, const void* bytes, int64_t length) {
  if (error_is_pending()) return;
  ConnectionStream* s = connection_checked(handle);
  if (s == nullptr || length <= 0) return;
  // One send takes at most a 32-bit count; what it does not take is lost like any short send.
  socket_send(*s->endpoint->socket, bytes, int32_t(std::min<int64_t>(length, INT32_MAX)));
}

void net_read_fixed(int32_t handle, void* target, int64_t length) {
  if (error_is_pending()) return;
  ConnectionStream* s = connection_checked(handle);
  if (s == nullptr) return;
  receive(s);
  // Too few buffered bytes consume nothing and set the flag net_eof reports as -1. Example: 10
  // buffered and 4 asked copies 4, moves the other 6 to the front and leaves length 6.
  if (s->length < length) {
    s->incomplete = 1;
    return;
  }
  s->incomplete = 0;
  // A zero or negative length stops here after clearing the flag.
  if (length <= 0) return;
  std::memcpy(target, s->received, size_t(length));
  std::memmove(s->received, s->received + length, size_t(s->length - length));
  s->length -= int32_t(length);
}

StringDesc* net_read_all(int32_t handle) {
  if (error_is_pending()) return string_new(0, true);
  ConnectionStream* s = connection_checked(handle);
  if (s == nullptr) return string_new(0, true);
  receive(s);
  // Everything buffered goes out and the buffer empties, clearing the short-read flag too.
  StringDesc* result = string_new(uint32_t(s->length), true);
  if (s->length > 0) std::memcpy(result->text, s->received, size_t(s->length));
  s->length = 0;
  s->incomplete = 0;
  return result;
}

int32_t net_length(int32_t handle) {
  if (error_is_pending()) return 0;
  ConnectionStream* s = connection_checked(handle);
  if (s == nullptr) return 0;
  // Receiving first counts bytes that arrived since the last call.
  receive(s);
  return s->length;
}

int32_t net_eof(int32_t handle) {
  if (error_is_pending()) return 0;
  ConnectionStream* s = connection_checked(handle);
  if (s == nullptr) return 0;
  // No receive here: the answer reflects only the last fixed-length read.
  return s->incomplete ? -1 : 0;
}

void net_close(int32_t handle) {
  if (error_is_pending()) return;
  // A handle that names no connection is ignored, without the 52 the reads raise.
  if (ConnectionStream* s = connection_of(handle)) connection_close(handle, s);
}

void net_close_all() {
  if (error_is_pending()) return;
  // connection_close frees the entry without shrinking the list, so the indices stay valid through
  // the loop; host handles are left open.
  for (size_t i = 0; i < SpecialHandleList.size(); ++i) {
    if (SpecialHandleList[i].kind != kHandleConnection) continue;
    const int32_t handle = -int32_t(i) - 2;
    connection_close(handle, static_cast<ConnectionStream*>(SpecialHandleList[i].record));
  }
}

// Unlike net_close_all, it runs even with an error pending and closes host endpoints too.
void net_release_all() {
  for (size_t i = 0; i < SpecialHandleList.size(); ++i) {
    const int32_t handle = -int32_t(i) - 2;
    SpecialHandleEntry& entry = SpecialHandleList[i];
    if (entry.kind == kHandleConnection) {
      connection_close(handle, static_cast<ConnectionStream*>(entry.record));
    } else if (entry.kind == kHandleHost) {
      endpoint_close(static_cast<Endpoint*>(entry.record));
      special_handle_release(handle);
    }
  }
}
