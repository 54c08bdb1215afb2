#include "mail/net/credentials.hpp"

#include <fmt/core.h>

#include "base/encoding.hpp"
#include "base/text.hpp"

namespace plivet {

std::string Credentials::xoauth2_response(std::string_view user) const {
  return base64_encode(fmt::format("user={}\1auth=Bearer {}\1\1", user, secret));
}

std::string Credentials::redact(std::string_view words, std::string_view user) const {
  std::string redacted(words);
  if (secret.empty()) return redacted;
  std::string sasl_plain = base64_encode('\0' + std::string(user) + '\0' + secret);
  std::string escaped = text::replace_all(text::replace_all(secret, "\\", "\\\\"), "\"", "\\\"");
  for (const std::string& form :
       {xoauth2_response(user), sasl_plain, base64_encode(secret), escaped, secret}) {
    redacted = text::replace_all(redacted, form, "***");
  }
  return redacted;
}

}  // namespace plivet
