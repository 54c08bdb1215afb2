#pragma once

#include "base/json.hpp"

namespace plivet {

// `tls` is encrypted from the first byte; `start_tls` is upgraded after the greeting.
PLIVET_ENUM(Security, tls, start_tls)
PLIVET_ENUM(OAuthProvider, google, microsoft)

struct ServerConfig {
  std::string host;
  uint16_t port = 0;
  Security security = Security::tls;

  bool operator==(const ServerConfig&) const = default;
};
PLIVET_RECORD(ServerConfig, host, port, security)

// Its password or token is in the keyring, never here.
struct AccountConfig {
  std::string id;
  std::string label;
  std::string email;
  std::string username;
  ServerConfig imap;
  ServerConfig smtp;
  std::optional<std::string> sender_name;
  std::optional<OAuthProvider> oauth;  // absent for an account that logs in with a password

  bool operator==(const AccountConfig&) const = default;
};
PLIVET_RECORD(AccountConfig, id, label, email, username, imap, smtp, (sender_name, omit_absent), oauth)

// The label kept of one that is given: trimmed, cut to 40 characters, and the address when nothing is left.
std::string account_label(std::string_view label, std::string_view email);

struct SignatureSettings {
  std::string html;  // sanitised when it was saved
  std::string text;
  bool new_mail = true;
  bool replies = true;

  bool operator==(const SignatureSettings&) const = default;
};
PLIVET_RECORD(SignatureSettings, html, text, (new_mail, defaulted), (replies, defaulted))

}  // namespace plivet
