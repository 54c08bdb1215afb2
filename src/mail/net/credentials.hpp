#pragma once

#include <string>
#include <string_view>

namespace plivet {

// What proves the user's right to an account, for IMAP and SMTP alike.
struct Credentials {
  enum class Kind { password, oauth };

  static Credentials password(std::string password) { return {Kind::password, std::move(password)}; }
  static Credentials oauth(std::string access_token) { return {Kind::oauth, std::move(access_token)}; }

  // The SASL XOAUTH2 answer for this access token, in base64.
  std::string xoauth2_response(std::string_view user) const;
  // A server's words with the secret taken out, should it have echoed what it was sent.
  std::string redact(std::string_view words, std::string_view user) const;

  Kind kind = Kind::password;
  std::string secret;
};

}  // namespace plivet
