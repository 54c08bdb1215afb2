#include "mail/providers/accounts.hpp"

#include "base/text.hpp"

namespace plivet::autoconfig {

AccountConfig make_account(std::string_view address, ServerConfig imap, ServerConfig smtp) {
  return {.id = text::lower(text::trim(address)),
          .label = std::string(address),
          .email = std::string(address),
          .username = std::string(address),
          .imap = std::move(imap),
          .smtp = std::move(smtp)};
}

AccountConfig oauth_account(OAuthProvider provider, std::string_view address) {
  AccountConfig account = provider == OAuthProvider::google
      ? make_account(address, {"imap.gmail.com", 993, Security::tls}, {"smtp.gmail.com", 465, Security::tls})
      : make_account(address, {"outlook.office365.com", 993, Security::tls}, {"smtp.office365.com", 587, Security::start_tls});
  account.oauth = provider;
  return account;
}

}  // namespace plivet::autoconfig
