#include "app/reader/private_addresses.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>

namespace plivet::images {
namespace {

// In IPv6 form, an IPv4 address being ::ffff:a.b.c.d.
using IpAddress = std::array<uint8_t, 16>;

struct Network {
  IpAddress address;
  int prefix_length;

  bool holds(const IpAddress& other) const {
    for (int bit = 0; bit < prefix_length; ++bit) {
      if (((address[bit / 8] ^ other[bit / 8]) & (0x80 >> bit % 8)) != 0) return false;
    }
    return true;
  }
};

constexpr Network ipv4(uint8_t a, uint8_t b, uint8_t c, int prefix_length) {
  return {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, a, b, c, 0}, 96 + prefix_length};
}

constexpr Network private_networks[] = {
    ipv4(0, 0, 0, 8),
    ipv4(10, 0, 0, 8),
    ipv4(100, 64, 0, 10),
    ipv4(127, 0, 0, 8),
    ipv4(169, 254, 0, 16),
    ipv4(172, 16, 0, 12),
    ipv4(192, 0, 2, 24),
    ipv4(192, 168, 0, 16),
    ipv4(198, 51, 100, 24),
    ipv4(203, 0, 113, 24),
    ipv4(224, 0, 0, 4),
    ipv4(240, 0, 0, 4),
    {{}, 127},  // :: and ::1
    {{0xFC}, 7},
    {{0xFE, 0x80}, 10},
    {{0xFF}, 8},
};

// The name resolution writes a link-local or loopback address with the interface it is reached by, as in
// "fe80::1%eth0", which is the same address.
std::optional<IpAddress> parse_ip(std::string_view written) {
  const std::string_view without_zone = written.substr(0, written.find('%'));
  for (const char* prefix : {"", "::ffff:"}) {
    IpAddress address{};
    if (inet_pton(AF_INET6, std::string(prefix).append(without_zone).c_str(), address.data()) == 1)
      return address;
  }
  return std::nullopt;
}

}  // namespace

bool is_private_ip(std::string_view address) {
  const std::optional<IpAddress> ip = parse_ip(address);
  return ip &&
         std::ranges::any_of(private_networks, [&](const Network& network) { return network.holds(*ip); });
}

bool is_blocked_url(const Url& url) {
  return host_matches(url.host, "localhost") || is_private_ip(url.host);
}

}  // namespace plivet::images
