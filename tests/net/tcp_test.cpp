// TCP/IP connections on loopback: specification texts, hosts and clients, the handle lists,
// data both ways, fixed and variable reads, a closing peer and the handle errors.
#include <cstring>

#include "net/net_spec.h"
#include "net_fixture.h"

namespace {

TEST_F(NetTest, MalformedSpecificationsRaiseIllegalFunctionCall) {
  struct Case {
    const char* text;
    bool client;
  };
  const Case cases[] = {
      {"TCP/IP:80", true},
      {"TCP/IP:80:127.0.0.1", false},
      {"UDP:80:127.0.0.1", true},
      {"UDP:80", false},
      {"", true},
      {"", false},
      {"TCP/IP", false},
      {"TCP-IP:80", false},
      {" TCP/IP:80", false},
      {"TCP/IP:80:127.0.0.1:9", true},
      {"TCP/IP:1:2:3:4:5:6:7:8:9:10:11:12", true},
  };
  for (const Case& c : cases) {
    error_pending.store(0);
    const int32_t handle = c.client ? open_client(lit(c.text)) : open_host(lit(c.text));
    EXPECT_EQ(handle, 0) << c.text;
    EXPECT_EQ(error_pending.load(), 5u) << c.text;
  }
}

TEST_F(NetTest, PortsAreRoundedToEvenAndOutOfRangePortsGiveNoHandle) {
  struct Case {
    const char* text;
    int64_t port;
  };
  const Case cases[] = {
      {"TCP/IP:80", 80},    {"tcp/ip:80.5", 80},     {"TCP/IP:81.5", 82}, {"TCP/IP:79.6", 80},
      {"TCP/IP: 8E1", 80},  {"TCP/IP:8d1", 80},      {"TCP/IP:&H50", 80}, {"TCP/IP:&o120", 80},
      {"TCP/IP:80abc", 80}, {"TCP/IP:abc", 0},       {"TCP/IP:", 0},      {"TCP/IP:-0.5", 0},
      {"TCP/IP:-1", -1},    {"TCP/IP:65536", 65536},
      // Leading zeros of an exponent do not count, however many there are.
      {"TCP/IP:8E0000000000000000001", 80}, {"TCP/IP:8000E-00000000000000000002", 80},
      {"TCP/IP:80E-0000000000000000000000", 80},
  };
  for (const Case& c : cases) {
    const NetSpec spec = net_spec_parse(lit(c.text), 2);
    EXPECT_TRUE(spec.well_formed) << c.text;
    EXPECT_EQ(spec.port, c.port) << c.text;
  }
  for (const char* text :
       {"TCP/IP:65536", "TCP/IP:-1", "TCP/IP:1e300", "TCP/IP:1E99999999999999999999"}) {
    EXPECT_EQ(open_host(lit(text)), 0) << text;
    EXPECT_EQ(open_client(lit(std::string(text) + ":127.0.0.1")), 0) << text;
    EXPECT_EQ(error_pending.load(), 0u) << text;
  }
}

TEST_F(NetTest, RefusedAndUnresolvableClientsGiveNoHandle) {
  const std::string port = std::to_string(closed_port());
  EXPECT_EQ(open_client(lit("TCP/IP:" + port + ":127.0.0.1")), 0);
  EXPECT_EQ(open_client(lit("TCP/IP:" + port + ":")), 0);
  EXPECT_EQ(open_client(lit(std::string("TCP/IP:80:127.0.0.1\0x", 21))), 0);
  EXPECT_EQ(error_pending.load(), 0u);
  EXPECT_TRUE(SpecialHandleList.empty());
}

TEST_F(NetTest, HostAcceptsClientAndDataFlowsBothWays) {
  const int32_t host = open_host(lit("TCP/IP:0"));
  ASSERT_EQ(host, -2);
  const int32_t port = host_port(host);
  EXPECT_GT(port, 0);
  EXPECT_EQ(accept_connection(host), 0) << "nobody has connected yet";

  // The protocol word is upper-cased before it is compared.
  const int32_t client = open_client(lit("tcp/ip:" + std::to_string(port) + ":127.0.0.1"));
  ASSERT_EQ(client, -3);
  int32_t server = 0;
  ASSERT_TRUE(eventually([&] { return (server = accept_connection(host)) != 0; }));
  EXPECT_EQ(server, -4);

  net_write(client, "hello", 5);
  ASSERT_TRUE(eventually([&] { return net_length(server) == 5; }));
  EXPECT_EQ(text_of(net_read_all(server)), "hello");
  EXPECT_EQ(net_length(server), 0);

  net_write(server, "back\0again", 10);
  char got[10] = {};
  ASSERT_TRUE(eventually([&] { return net_length(client) == 10; }));
  net_read_fixed(client, got, 10);
  EXPECT_EQ(std::memcmp(got, "back\0again", 10), 0);
  EXPECT_EQ(net_eof(client), 0);

  const auto* stream = static_cast<ConnectionStream*>(SpecialHandleList[2].record);
  EXPECT_EQ(stream->endpoint->role, kRoleAccepted);
  EXPECT_EQ(stream->endpoint->port, port);
  EXPECT_EQ(static_cast<ConnectionStream*>(SpecialHandleList[1].record)->endpoint->role,
            kRoleClient);
  EXPECT_EQ(static_cast<Endpoint*>(SpecialHandleList[0].record)->role, kRoleHost);
  EXPECT_EQ(error_pending.load(), 0u);
}

TEST_F(NetTest, ShortFixedReadKeepsTheBytesAndSetsEndOfFile) {
  int32_t host = 0, client = 0, server = 0;
  connect_pair(&host, &client, &server);
  net_write(client, "abcdef", 6);
  ASSERT_TRUE(eventually([&] { return net_length(server) == 6; }));

  char target[10];
  std::memset(target, '*', sizeof target);
  net_read_fixed(server, target, 10);
  EXPECT_EQ(std::string(target, 10), "**********");
  EXPECT_EQ(net_eof(server), -1);
  EXPECT_EQ(net_length(server), 6);

  net_write(client, "ghijkl", 6);
  ASSERT_TRUE(eventually([&] { return net_length(server) == 12; }));
  net_read_fixed(server, target, 10);
  EXPECT_EQ(std::string(target, 10), "abcdefghij");
  EXPECT_EQ(net_eof(server), 0);
  EXPECT_EQ(text_of(net_read_all(server)), "kl");

  // A variable-length read clears the incomplete mark even when nothing is waiting.
  net_read_fixed(server, target, 1);
  EXPECT_EQ(net_eof(server), -1);
  EXPECT_EQ(text_of(net_read_all(server)), "");
  EXPECT_EQ(net_eof(server), 0);
}

TEST_F(NetTest, VariableReadTakesEverythingAcrossBufferGrowth) {
  int32_t host = 0, client = 0, server = 0;
  connect_pair(&host, &client, &server);
  std::string sent(100'000, '\0');
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = char(i * 7 + i / 251);
  net_write(client, sent.data(), int32_t(sent.size()));
  ASSERT_TRUE(eventually([&] { return net_length(server) == int32_t(sent.size()); }));
  const auto* stream = static_cast<ConnectionStream*>(SpecialHandleList[2].record);
  EXPECT_EQ(stream->capacity, 131'072) << "1024 doubled until everything fits";
  EXPECT_EQ(text_of(net_read_all(server)), sent);
  EXPECT_EQ(net_length(server), 0);
}

TEST_F(NetTest, PeerClosingLeavesBufferedBytesReadable) {
  int32_t host = 0, client = 0, server = 0;
  connect_pair(&host, &client, &server);
  net_write(client, "last words", 10);
  net_close(client);
  EXPECT_FALSE(net_is_connection(client));
  ASSERT_TRUE(eventually([&] { return net_length(server) == 10; }));
  EXPECT_EQ(text_of(net_read_all(server)), "last words");
  EXPECT_EQ(net_length(server), 0);
  EXPECT_EQ(net_eof(server), 0);
  // Writing to the closed peer is not reported and does not end the process.
  for (int i = 0; i < 20; ++i) net_write(server, "x", 1);
  EXPECT_EQ(error_pending.load(), 0u);
}

TEST_F(NetTest, ClosingFreesEntriesForReuseAndLeavesHostsOpen) {
  int32_t host = 0, client = 0, server = 0;
  connect_pair(&host, &client, &server);
  net_close(host);
  net_close(-77);
  net_close(client);
  EXPECT_FALSE(net_is_connection(client));
  EXPECT_EQ(EndpointList.live(), 2u);
  EXPECT_EQ(ConnectionStreamList.live(), 1u);

  // The freed entry is the first free one, so the next connection takes its handle.
  const int32_t port = host_port(host);
  const std::string spec = "TCP/IP:" + std::to_string(port) + ":127.0.0.1";
  EXPECT_EQ(open_client(lit(spec)), client);
  int32_t second = 0;
  ASSERT_TRUE(eventually([&] { return (second = accept_connection(host)) != 0; }));
  EXPECT_EQ(second, -5);

  net_close_all();
  EXPECT_EQ(SpecialHandleList[0].kind, kHandleHost);
  for (size_t i = 1; i < SpecialHandleList.size(); ++i) EXPECT_EQ(SpecialHandleList[i].kind, 0);
  EXPECT_EQ(ConnectionStreamList.live(), 0u);
  EXPECT_EQ(EndpointList.live(), 1u);
  // The host still takes connections after both closes.
  EXPECT_LT(open_client(lit(spec)), 0);
  EXPECT_TRUE(eventually([&] { return accept_connection(host) != 0; }));
}

TEST_F(NetTest, HandleErrors) {
  int32_t host = 0, client = 0, server = 0;
  connect_pair(&host, &client, &server);
  char byte = 0;
  const std::function<void()> uses_of_non_connections[] = {
      [&] { net_write(host, "x", 1); },    [&] { net_read_fixed(host, &byte, 1); },
      [&] { net_read_all(-99); },          [&] { net_length(host); },
      [&] { net_eof(-3'000'000); },        [&] { net_write(-1, "x", 1); },
      [&] { connection_address(client); }, [&] { connection_address(-99); },
  };
  for (size_t i = 0; i < std::size(uses_of_non_connections); ++i) {
    error_pending.store(0);
    uses_of_non_connections[i]();
    EXPECT_EQ(error_pending.load(), 52u) << "case " << i;
  }
  for (int32_t not_host : {client, server, -99, 0, 5}) {
    error_pending.store(0);
    EXPECT_EQ(accept_connection(not_host), 0);
    EXPECT_EQ(error_pending.load(), 258u) << not_host;
  }
  // With an error pending nothing happens at all.
  net_write(client, "x", 1);
  EXPECT_EQ(open_host(lit("TCP/IP:0")), 0);
  EXPECT_EQ(text_of(connection_address(host)), "");
  error_pending.store(0);
  EXPECT_EQ(net_length(server), 0);
}

}  // namespace
