#include "mail/net/mail_error.hpp"

#include "base/text.hpp"
#include "mail/providers/hosts.hpp"

namespace plivet {
namespace {

using Kind = MailError::Kind;

std::string sentence(Kind kind, const std::string& detail) {
  switch (kind) {
    case Kind::connect:
      return "connexion à " + detail;
    case Kind::bridge:
      return "Proton Mail Bridge ne répond pas sur " + detail +
             " : ouvrez Bridge, vérifiez que votre compte Proton y est connecté, puis réessayez";
    case Kind::tls:
      return "échec TLS : " + detail;
    case Kind::auth:
      return "identifiant ou mot de passe refusé : " + detail;
    case Kind::unavailable:
      break;
    case Kind::imap:
      return "erreur IMAP : " + detail;
    case Kind::transient:
      return "le serveur mail a eu un raté passager, réessayez dans un instant";
    case Kind::timeout:
      return "délai dépassé en joignant le serveur";
    case Kind::no_config:
      return "aucune configuration trouvée pour " + detail;
    case Kind::account:
      return "connexion au compte impossible : " + detail;
    case Kind::send:
      return "envoi impossible : " + detail;
  }
  return detail;
}

}  // namespace

MailError::MailError(Kind kind, std::string detail)
    : Error(sentence(kind, detail)), kind(kind), detail(std::move(detail)) {}

MailError MailError::unreachable(std::string_view host, uint16_t port, std::string_view reason) {
  if (autoconfig::is_loopback_host(host)) return MailError(Kind::bridge, fmt::format("{}:{}", host, port));
  return MailError(Kind::connect, fmt::format("{}:{} impossible : {}", host, port, reason));
}

MailError MailError::from_imap(std::string description) {
  bool passing =
      text::contains_any(text::lower(description), {"system error", "[unavailable]", "[serverbug]",
                                                    "temporarily", "try again later", "server unavailable"});
  return MailError(passing ? Kind::transient : Kind::imap, std::move(description));
}

}  // namespace plivet
