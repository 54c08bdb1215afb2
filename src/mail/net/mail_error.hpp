#pragma once

#include <cstdint>

#include "base/error.hpp"

namespace plivet {

// A failure to reach, sign in to or talk with a mail server. `what()` is the user's sentence.
class MailError : public Error {
 public:
  enum class Kind {
    connect,
    bridge,
    tls,
    auth,
    unavailable,
    imap,
    transient,
    timeout,
    no_config,
    account,
    send
  };

  // The sentence of the kind, filled with the detail.
  explicit MailError(Kind kind, std::string detail = "");

  // Of kind `bridge` for a server on this computer, else `connect`.
  static MailError unreachable(std::string_view host, uint16_t port, std::string_view reason);
  // Of kind `transient` when the description tells of a passing fault, else `imap`.
  static MailError from_imap(std::string description);

  Kind kind;
  std::string detail;
};

}  // namespace plivet
