// The external address: scanning replies for the first dotted quad, and the whole lookup
// against a small HTTP responder on loopback.
#include <atomic>
#include <cstring>

#include "net_fixture.h"

namespace {

TEST(AddressScan, FindsTheFirstTerminatedDottedQuad) {
  struct Case {
    const char* reply;
    const char* address;  // null: none yet
  };
  const Case cases[] = {
      {"x.1.2.3.4\n", "1.2.3.4"},
      {"1.2.3.4", nullptr},
      {"HTTP/1.1 200 OK\r\n\r\nCurrent IP Address: 203.0.113.77</body>", "203.0.113.77"},
      {"1.2.3.4.5 9.8.7.6 ", "9.8.7.6"},
      {"1.2.3 4.5.6.7;", "4.5.6.7"},
      {"1.2.3. ", nullptr},
      {"1..2.3.4 ", nullptr},
      {"10.20.30.40.", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::string found;
    const bool seen =
        address_scan(reinterpret_cast<const uint8_t*>(c.reply), int32_t(strlen(c.reply)), &found);
    EXPECT_EQ(seen, c.address != nullptr) << c.reply;
    if (c.address != nullptr) {
      EXPECT_EQ(found, c.address) << c.reply;
    }
  }
}

// Answers one connection on loopback: reads the request up to its empty line, then sends the
// reply and keeps the connection open until the test is over.
class Responder {
 public:
  explicit Responder(std::string reply) : reply_(std::move(reply)) {
    listener_ = socket_tcp_new();
    socket_listen_any(listener_, 0);
    port_ = uint16_t(socket_local_port(listener_));
    thread_ = std::thread([this] { serve(); });
  }
  ~Responder() {
    done_.store(true);
    thread_.join();
    socket_close(listener_);
  }
  uint16_t port() const { return port_; }
  // The request once it has arrived.
  std::string request() {
    eventually([this] { return request_seen_.load(); });
    return request_;
  }

 private:
  void serve() {
    socket_set_nonblocking(listener_);
    int32_t peer = -1;
    while (!done_.load() && (peer = socket_accept(listener_)) < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (peer < 0) return;
    char buffer[512];
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos) {
      const int32_t n = socket_receive(peer, buffer, sizeof buffer);
      if (n <= 0) break;
      request.append(buffer, size_t(n));
    }
    request_ = request;
    request_seen_.store(true);
    socket_send(peer, reply_.data(), int32_t(reply_.size()));
    while (!done_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    socket_close(peer);
  }
  std::string reply_;
  int32_t listener_;
  uint16_t port_;
  std::string request_;
  std::atomic<bool> request_seen_{false};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST_F(NetTest, HostAddressCarriesTheAddressTheServiceReports) {
  Responder responder(
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\nx.1.2.3.4\n");
  external_address_service_set("127.0.0.1", responder.port());
  const int32_t host = open_host(lit("TCP/IP:0"));
  ASSERT_LT(host, 0);
  const std::string text = text_of(connection_address(host));
  EXPECT_EQ(responder.request(), "GET /ip.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  const int32_t port = std::stoi(text.substr(7));
  EXPECT_EQ(text, "TCP/IP:" + std::to_string(port) + ":1.2.3.4");
  EXPECT_EQ(ConnectionStreamList.live(), 0u) << "the lookup closes its connection";
}

TEST_F(NetTest, UnreachableServiceGivesTheLoopbackAddress) {
  const int32_t host = open_host(lit("TCP/IP:0"));
  ASSERT_LT(host, 0);
  const std::string text = text_of(connection_address(host));
  EXPECT_EQ(text.substr(text.rfind(':')), ":127.0.0.1");
  EXPECT_EQ(text, "TCP/IP:" + std::to_string(host_port(host)) + ":127.0.0.1");
}

TEST_F(NetTest, ReplyEndingInTheAddressGivesNothingWithinFiveSeconds) {
  Responder responder("x.1.2.3.4");
  external_address_service_set("127.0.0.1", responder.port());
  EXPECT_EQ(external_address_lookup(), "");
  EXPECT_EQ(responder.request(), "GET /ip.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(ConnectionStreamList.live(), 0u);
}

}  // namespace
