// Shared set-up of the network tests: a fresh runtime, texts in and out of strings, waiting for
// loopback data, and a port nobody listens on.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "errors/errors.h"
#include "net/address_lookup.h"
#include "net/net_handles.h"
#include "net/tcp.h"
#include "platform/sockets.h"
#include "strings/string_store.h"
#include "support/eventually.h"
#include "support/stores_init.h"

inline StringDesc* lit(const std::string& text) {
  return string_literal(text.data(), uint32_t(text.size()));
}

inline std::string text_of(const StringDesc* s) {
  return std::string(reinterpret_cast<const char*>(s->text), size_t(s->length));
}

// A loopback port that was free a moment ago, so connecting to it is refused.
inline uint16_t closed_port() {
  const int32_t s = socket_tcp_new();
  socket_listen_any(s, 0);
  const int32_t port = socket_local_port(s);
  socket_close(s);
  return uint16_t(port);
}

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stores_init_for_test();
    net_init();
    error_pending.store(0);
    // connection_address must never ask the real service from a test.
    external_address_service_set("127.0.0.1", closed_port());
  }
  void TearDown() override {
    error_pending.store(0);
    net_release_all();
    release_temps(1, 0);
  }

  // The port a host listens on, read back from its address text.
  static int32_t host_port(int32_t host) {
    const std::string text = text_of(connection_address(host));
    const size_t first = text.find(':');
    return std::stoi(text.substr(first + 1, text.find(':', first + 1) - first - 1));
  }

  // A host on a free port and a client connected to it, accepted on the host's side.
  void connect_pair(int32_t* host, int32_t* client, int32_t* server) {
    *host = open_host(lit("TCP/IP:0"));
    ASSERT_LT(*host, 0);
    const int32_t port = host_port(*host);
    *client = open_client(lit("TCP/IP:" + std::to_string(port) + ":127.0.0.1"));
    ASSERT_LT(*client, 0);
    ASSERT_TRUE(eventually([&] { return (*server = accept_connection(*host)) != 0; }));
  }
};
