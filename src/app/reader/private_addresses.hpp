#pragma once

#include "base/url.hpp"

// A mail must not make this computer contact itself or its local network.
namespace plivet::images {

// False for what is not an IPv4 or IPv6 address.
bool is_private_ip(std::string_view address);

// Judges the host as it is written; the addresses behind a name are judged when connecting.
bool is_blocked_url(const Url& url);

}  // namespace plivet::images
