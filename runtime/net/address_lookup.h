// Learning this machine's external IPv4 address from a web service.
#pragma once
#include <cstdint>
#include <string>

// The web service asked by default; it answers any path with a page holding the caller's address.
constexpr const char* kAddressServiceHost = "checkip.dyndns.org";
constexpr uint16_t kAddressServicePort = 80;

// Asks the service and returns the first dotted quad of its reply, or an empty text when the
// service cannot be reached or gives none within about 5 seconds.
std::string external_address_lookup();

// Test seam: the service to ask in place of the default one (an empty host restores it).
void external_address_service_set(const std::string& host, uint16_t port);

// The first dotted quad of a reply that is followed by a byte other than a digit or a dot;
// false when the reply holds none yet.
bool address_scan(const uint8_t* reply, int32_t length, std::string* address);
