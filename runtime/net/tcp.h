// TCP/IP hosts and connections named by negative special handles, and the file layer's
// operations on them.
#pragma once
#include <cstdint>

#include "strings/string_store.h"

// Handle of a new client connection for "TCP/IP:port:host"; 0 when the host cannot be resolved
// or the connection is refused; error 5 and 0 when the text is malformed.
int32_t open_client(StringDesc* spec);
// Handle of a new listening host for "TCP/IP:port" on every local address; 0 when the port
// cannot be listened on; error 5 and 0 when the text is malformed. Port 0 takes a free port.
int32_t open_host(StringDesc* spec);
// Handle of a connection that arrived at a host, 0 when none is waiting; error 258 for a handle
// that is not a host.
int32_t accept_connection(int32_t host);
// "TCP/IP:port:address" of a host, with this machine's external address (or 127.0.0.1);
// error 52 and an empty string for anything else. A new temporary string.
StringDesc* connection_address(int32_t host);

// Connection to the host name or dotted address; its handle or 0.
int32_t client_connect(const char* host, int64_t port);

// ---- The file layer's operations on a negative file number ---------------------------------
// Each raises 52 when the handle names no connection.

// True when the handle names an open connection (not a host).
bool net_is_connection(int32_t handle);
// One send of all the bytes; a short or failed send is not reported.
void net_write(int32_t handle, const void* bytes, int64_t length);
// Fills target when length bytes have arrived; otherwise leaves it and the buffered bytes alone
// and marks the connection incomplete.
void net_read_fixed(int32_t handle, void* target, int64_t length);
// Every byte that has arrived, as a new temporary string (possibly empty).
StringDesc* net_read_all(int32_t handle);
// Bytes that have arrived and are not read yet.
int32_t net_length(int32_t handle);
// -1 when the last fixed-length read found too few bytes, else 0.
int32_t net_eof(int32_t handle);
// Closes a connection; host handles stay open, and other numbers are ignored.
void net_close(int32_t handle);
// Closes every connection (hosts stay open).
void net_close_all();
// Closes every connection and every host and frees their records: a fresh start of the lists.
void net_release_all();

// Error code of the last receive that failed.
extern int32_t net_socket_error;
