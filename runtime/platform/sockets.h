// IPv4 stream sockets: thin POSIX wrappers the TCP/IP connections are built on.
#pragma once
#include <cstdint>

// Address of a host name or dotted address in network byte order; false when it cannot be
// resolved.
bool socket_resolve_ipv4(const char* host, uint32_t* address);

// New TCP socket (blocking), or -1.
int32_t socket_tcp_new();
// Blocking connect to address (network byte order) and port; false on failure.
bool socket_connect(int32_t socket, uint32_t address, uint16_t port);
// Binds to 0.0.0.0 and the port and listens with the largest backlog the system takes.
bool socket_listen_any(int32_t socket, uint16_t port);
// Port the socket is bound to, or -1.
int32_t socket_local_port(int32_t socket);
bool socket_set_nonblocking(int32_t socket);
// A waiting connection (blocking mode as the system gives it), or -1 when none is waiting.
int32_t socket_accept(int32_t socket);

// Bytes received (0 when the peer has closed), or -1 with the error code kept for
// socket_last_error (nothing waiting on a non-blocking socket is an error too).
int32_t socket_receive(int32_t socket, void* buffer, int32_t length);
// Bytes sent, or -1. Never raises a broken-pipe signal.
int32_t socket_send(int32_t socket, const void* bytes, int32_t length);
void socket_close(int32_t socket);

// Error code of the last failed receive on this thread, 0 after a successful one.
int32_t socket_last_error();
