#include "mail/providers/hosts.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"
#include "base/url.hpp"

namespace plivet::autoconfig {
namespace {

constexpr const char* google_help =
    "Connexion par « Se connecter avec Google » : aucun mot de passe à saisir dans Plivet.";
constexpr const char* microsoft_help =
    "Connexion par « Se connecter avec Microsoft » : aucun mot de passe à saisir dans Plivet.";
constexpr const char* yahoo_help =
    "Yahoo refuse votre mot de passe habituel dans les logiciels de mail. Créez un mot de passe "
    "d'application : sur login.yahoo.com/account/security, choisissez « Générer un mot de passe "
    "d'application », nommez-le « Plivet », puis collez ici le code obtenu à la place de votre mot de passe.";
constexpr const char* aol_help =
    "AOL refuse votre mot de passe habituel dans les logiciels de mail. Créez un mot de passe "
    "d'application : sur login.aol.com/account/security, choisissez « Générer un mot de passe "
    "d'application », puis collez ici le code obtenu à la place de votre mot de passe.";
constexpr const char* apple_help =
    "Apple exige un mot de passe pour app : activez l'identification à deux facteurs, puis sur "
    "account.apple.com, rubrique « Connexion et sécurité », ouvrez « Mots de passe pour app », créez-en un "
    "nommé « Plivet » et collez-le ici à la place de votre mot de passe Apple.";
constexpr const char* fastmail_help =
    "Fastmail demande un mot de passe d'application : dans les réglages de Fastmail, rubrique « Mots de "
    "passe et sécurité », créez un mot de passe d'application avec l'accès « Mail (IMAP/POP/SMTP) », puis "
    "collez-le ici.";
constexpr const char* proton_help =
    "Proton chiffre vos mails : Plivet y accède par Proton Mail Bridge, l'application officielle de Proton "
    "(offres payantes). Installez-la depuis proton.me/mail/bridge, connectez-y votre compte, puis collez ici "
    "le mot de passe affiché par Bridge (ce n'est pas votre mot de passe Proton). Bridge doit rester ouvert "
    "pendant que Plivet relève vos mails.";
constexpr const char* enable_imap_help =
    "Activez d'abord l'accès IMAP dans le webmail : Paramètres, rubrique « POP3 & IMAP », cochez « Autoriser "
    "l'accès POP3 et IMAP », puis réessayez avec votre mot de passe habituel.";
constexpr const char* zoho_help =
    "Vérifiez que l'accès IMAP est activé dans les paramètres de Zoho Mail. Si la validation en deux étapes "
    "est active, créez un mot de passe d'application (Mon compte, rubrique « Sécurité ») et utilisez-le ici.";
constexpr const char* infomaniak_help =
    "Si la double authentification est active sur votre compte Infomaniak, créez un mot de passe "
    "d'application dans le Manager Infomaniak et utilisez-le ici à la place de votre mot de passe.";

bool is_under(std::string_view host, std::initializer_list<std::string_view> domains) {
  return std::ranges::any_of(domains, [&](std::string_view domain) { return host_matches(host, domain); });
}

}  // namespace

bool is_gmail(std::string_view host) {
  return is_under(host, {"gmail.com", "googlemail.com"});
}

bool is_loopback_host(std::string_view host) {
  constexpr std::string_view names[] = {"127.0.0.1", "localhost", "::1", "[::1]"};
  return contains(names, text::ascii_lower(host));
}

std::optional<OAuthProvider> oauth_provider_for_host(std::string_view host) {
  if (is_gmail(host)) return OAuthProvider::google;
  if (is_under(host, {"office365.com", "outlook.com", "hotmail.com"})) return OAuthProvider::microsoft;
  return std::nullopt;
}

AuthHint auth_hint(std::string_view host) {
  if (auto provider = oauth_provider_for_host(host)) {
    return {AuthKind::o_auth, provider == OAuthProvider::google ? google_help : microsoft_help};
  }
  if (is_under(host, {"mail.yahoo.com"})) return {AuthKind::app_password, yahoo_help};
  if (is_under(host, {"aol.com"})) return {AuthKind::app_password, aol_help};
  if (is_under(host, {"mail.me.com"})) return {AuthKind::app_password, apple_help};
  if (is_under(host, {"fastmail.com"})) return {AuthKind::app_password, fastmail_help};
  if (is_loopback_host(host)) return {AuthKind::bridge, proton_help};
  if (is_under(host, {"gmx.com", "gmx.net", "web.de"})) return {AuthKind::password, enable_imap_help};
  if (text::contains(text::ascii_lower(host), ".zoho.")) return {AuthKind::password, zoho_help};
  if (is_under(host, {"infomaniak.com"})) return {AuthKind::password, infomaniak_help};
  return {};
}

}  // namespace plivet::autoconfig
