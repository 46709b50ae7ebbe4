// The external address lookup: one HTTP request, then a bounded scan of the reply.
#include "net/address_lookup.h"

#include "net/tcp.h"
#include "numbers/timing.h"

namespace {

// The service every lookup asks; it stays as set until external_address_service_set is called
// again.
std::string service_host = kAddressServiceHost;
uint16_t service_port = kAddressServicePort;

constexpr int64_t kLookupLimitMs = 5000;
constexpr double kPollSeconds = 0.1;

bool is_digit(uint8_t c) {
  return c >= '0' && c <= '9';
}

}  // namespace

void external_address_service_set(const std::string& host, uint16_t port) {
  // An empty host restores the default port as well, whatever port is passed.
  service_host = host.empty() ? kAddressServiceHost : host;
  service_port = host.empty() ? kAddressServicePort : port;
}

bool address_scan(const uint8_t* reply, int32_t length, std::string* address) {
  int32_t start = -1;  // first byte of the current run, -1 outside a run
  int32_t dots = 0;
  for (int32_t i = 0; i < length; ++i) {
    const uint8_t c = reply[i];
    if (is_digit(c)) {
      if (start < 0) start = i;
      continue;
    }
    // A dot continues a run only after a digit, so "1..2.3" and "1.2.3." are no addresses.
    if (c == '.' && start >= 0 && is_digit(reply[i - 1])) {
      ++dots;
      continue;
    }
    // dots is tested first, so reply[i - 1] is never read at i = 0.
    if (dots == 3 && is_digit(reply[i - 1])) {
      address->assign(reinterpret_cast<const char*>(reply) + start, size_t(i - start));
      return true;
    }
    start = -1;
    dots = 0;
  }
  return false;
}

std::string external_address_lookup() {
  const int32_t handle = client_connect(service_host.c_str(), service_port);
  // 0 means no connection, and the lookup gives an empty text at once.
  if (handle == 0) return {};
  const std::string request = "GET /ip.php HTTP/1.1\r\nHost: " + service_host + "\r\n\r\n";
  net_write(handle, request.data(), int32_t(request.size()));

  std::string reply;
  std::string address;
  const int64_t start = clock_ms();
  // Each 0.1 s poll appends the new bytes and rescans the whole reply, since an address can arrive
  // split across reads.
  while (clock_ms() - start < kLookupLimitMs) {
    delay_for(kPollSeconds);
    StringDesc* part = net_read_all(handle);
    reply.append(reinterpret_cast<const char*>(part->text), size_t(part->length));
    string_free(part);
    if (address_scan(reinterpret_cast<const uint8_t*>(reply.data()), int32_t(reply.size()),
                     &address)) {
      net_close(handle);
      return address;
    }
  }
  net_close(handle);
  return {};
}
