#include "mail/imap/connect.hpp"

#include "base/text.hpp"
#include "mail/imap/connection.hpp"
#include "mail/providers/hosts.hpp"

namespace plivet::imap {
namespace {

using Kind = MailError::Kind;

constexpr Duration attempt_limit = 20s;
constexpr Duration waits_while_unavailable[] = {2s, 5s};

// Tells the user what to do about a refused sign-in.
MailError explain_refusal(const std::string& refusal, const AccountConfig& account,
                          const Credentials& credentials) {
  std::string words = text::lower(refusal);
  if (text::contains_any(words,
                         {"authenticated but not connected", "[unavailable]", "temporarily unavailable"})) {
    return MailError(
        Kind::unavailable,
        "la messagerie ne répond pas pour l'instant : un souci passager chez le fournisseur (ton "
        "adresse et ta connexion sont bonnes). Plivet réessaiera à la prochaine relève.");
  }
  if (text::contains(words, "application-specific password")) {
    return MailError(
        Kind::auth,
        "Gmail exige un mot de passe d'application : activez la validation en deux étapes, puis "
        "créez-en un sur myaccount.google.com/apppasswords et collez-le ici à la place de votre mot "
        "de passe.");
  }
  if (text::contains(words, "basicauthblocked") ||
      (text::contains(words, "authenticate failed") && text::contains(words, "outlook"))) {
    return MailError(
        Kind::auth,
        "Microsoft n'accepte plus le mot de passe dans les logiciels de mail : ajoutez ce compte "
        "avec « Se connecter avec Microsoft ».");
  }
  AuthHint hint = autoconfig::auth_hint(account.imap.host);
  if (hint.help && hint.kind != AuthKind::o_auth) return MailError(Kind::auth, *hint.help);
  return MailError(Kind::auth, credentials.redact(refusal, account.username));
}

void authenticate_with_token(Connection& connection, const std::string& response) {
  connection.begin("AUTHENTICATE XOAUTH2");
  connection.expect_continuation();
  connection.send_line(response);
  // A refusal starts with a description, and is completed only once that has been acknowledged.
  while (connection.await_continuation()) connection.send_line("");
}

void sign_in(Connection& connection, const AccountConfig& account, const Credentials& credentials) {
  try {
    if (credentials.kind == Credentials::Kind::oauth) {
      authenticate_with_token(connection, credentials.xoauth2_response(account.username));
    } else {
      connection.run(
          fmt::format("LOGIN {} {}", quoted_string(account.username), quoted_string(credentials.secret)));
    }
  } catch (const MailError& error) {
    if (error.kind == Kind::timeout) throw;
    throw explain_refusal(error.detail, account, credentials);
  }
}

ImapSession connect_and_login(const AccountConfig& account, const Credentials& credentials,
                              const Deadline& deadline) {
  auto connection = std::make_unique<Connection>(account.imap, deadline.within(attempt_limit));
  // Neither the greeting nor any capability has a say: in the clear, a PREAUTH or a missing STARTTLS could be
  // anyone's.
  connection->read_outline();
  if (account.imap.security == Security::start_tls) {
    connection->run("STARTTLS");
    connection->start_tls();
  }
  sign_in(*connection, account, credentials);
  return ImapSession(std::move(connection), deadline);
}

}  // namespace

ImapSession connect_with_timeout(const AccountConfig& account, const Credentials& credentials,
                                 const Deadline& deadline) {
  for (Duration wait : waits_while_unavailable) {
    try {
      return connect_and_login(account, credentials, deadline);
    } catch (const MailError& error) {
      if (error.kind != Kind::unavailable) throw;
    }
    if (!deadline.sleep(wait)) throw MailError(Kind::timeout);
  }
  return connect_and_login(account, credentials, deadline);
}

}  // namespace plivet::imap
