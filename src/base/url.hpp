#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plivet {

// An absolute URL with a host, of any scheme.
struct Url {
  std::string text;    // the whole, normalised
  std::string scheme;  // lower case
  std::string host;    // lower case; an IPv6 address without its brackets
  uint16_t port = 0;   // the scheme's own when none is written; 0 if it has none
  std::string path;
  std::string query;

  static std::optional<Url> parse(std::string_view text);
  // Where a reference found at this address (a Location header, say) points.
  std::optional<Url> resolve(std::string_view reference) const;
  bool same_origin(const Url& other) const;
};

// Whether the host is the domain or lies under it, ignoring case: "bigmail.com" is not under "gmail.com".
bool host_matches(std::string_view host, std::string_view domain);

// Escapes all but letters, digits and "-._~".
std::string percent_encode(std::string_view text);
// A "%" that two hex digits do not follow is kept. The answer may not be UTF-8.
std::string percent_decode(std::string_view text);

// application/x-www-form-urlencoded, for bodies and queries.
using FormFields = std::vector<std::pair<std::string, std::string>>;
std::string form_encode(const FormFields& fields);
FormFields form_decode(std::string_view text);

}  // namespace plivet
