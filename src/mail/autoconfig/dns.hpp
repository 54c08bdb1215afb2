#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plivet::autoconfig {

// Whether the text can go into a URL as a host, or in its path, without changing what the URL means.
bool is_host_name(std::string_view name);

// The preferred mail exchanger in the JSON reply of a DNS-over-HTTPS resolver, in lower case.
std::optional<std::string> preferred_exchanger(std::string_view reply);

// "example.co.uk" for "mx1.mail.example.co.uk".
std::string registrable_domain(std::string_view host);

}  // namespace plivet::autoconfig
