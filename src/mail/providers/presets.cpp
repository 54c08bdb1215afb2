#include "mail/providers/presets.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"
#include "base/url.hpp"
#include "core/email.hpp"

namespace plivet::providers {
namespace {

constexpr Security tls = Security::tls;
constexpr Security start_tls = Security::start_tls;

struct Row {
  std::string_view domains;  // separated by spaces
  ProviderPreset preset;
};

ProviderPreset with_tls(std::string imap_host, std::string smtp_host) {
  return {.imap = {std::move(imap_host), 993, tls}, .smtp = {std::move(smtp_host), 465, tls}};
}

ProviderPreset with_smtp_start_tls(std::string imap_host, std::string smtp_host) {
  return {.imap = {std::move(imap_host), 993, tls}, .smtp = {std::move(smtp_host), 587, start_tls}};
}

ProviderPreset by_local_part(ProviderPreset preset) {
  preset.username_form = UsernameForm::local_part;
  return preset;
}

ProviderPreset unsure(ProviderPreset preset) {
  preset.sure = false;
  return preset;
}

ProviderPreset fastmail() {
  return with_tls("imap.fastmail.com", "smtp.fastmail.com");
}

ProviderPreset infomaniak() {
  return with_tls("mail.infomaniak.com", "mail.infomaniak.com");
}

ProviderPreset proton_bridge() {
  return {.imap = {"127.0.0.1", 1143, start_tls}, .smtp = {"127.0.0.1", 1025, start_tls}};
}

std::vector<Row> address_domains() {
  return {
      {"gmail.com googlemail.com", oauth_preset(OAuthProvider::google)},
      {"outlook.com outlook.fr outlook.be hotmail.com hotmail.fr hotmail.be live.com live.fr live.be msn.com",
       oauth_preset(OAuthProvider::microsoft)},
      {"yahoo.com yahoo.fr yahoo.be yahoo.co.uk ymail.com rocketmail.com",
       with_tls("imap.mail.yahoo.com", "smtp.mail.yahoo.com")},
      {"icloud.com me.com mac.com", with_smtp_start_tls("imap.mail.me.com", "smtp.mail.me.com")},
      {"aol.com aol.fr aim.com", with_tls("imap.aol.com", "smtp.aol.com")},
      {"gmx.com gmx.fr", with_tls("imap.gmx.com", "mail.gmx.com")},
      {"gmx.net gmx.de gmx.at gmx.ch", with_tls("imap.gmx.net", "mail.gmx.net")},
      {"web.de", by_local_part(with_tls("imap.web.de", "smtp.web.de"))},
      {"zoho.com zohomail.com", with_tls("imap.zoho.com", "smtp.zoho.com")},
      {"zoho.eu zohomail.eu", with_tls("imap.zoho.eu", "smtp.zoho.eu")},
      {"fastmail.com fastmail.fm", fastmail()},
      {"proton.me protonmail.com protonmail.ch pm.me", proton_bridge()},
      {"ik.me ikmail.com etik.com", infomaniak()},
      {"orange.fr wanadoo.fr", with_tls("imap.orange.fr", "smtp.orange.fr")},
      {"sfr.fr neuf.fr club-internet.fr", with_tls("imap.sfr.fr", "smtp.sfr.fr")},
      {"free.fr", by_local_part(with_tls("imap.free.fr", "smtp.free.fr"))},
      {"laposte.net", by_local_part(with_tls("imap.laposte.net", "smtp.laposte.net"))},
      {"bbox.fr", unsure(with_smtp_start_tls("imap.bbox.fr", "smtp.bbox.fr"))},
      {"proximus.be skynet.be", with_smtp_start_tls("imap.proximus.be", "relay.proximus.be")},
      {"telenet.be", unsure(with_smtp_start_tls("imap.telenet.be", "smtp.telenet.be"))},
      {"scarlet.be", unsure(with_smtp_start_tls("imap.scarlet.be", "smtp.scarlet.be"))},
      {"voo.be", unsure(with_tls("mail.voo.be", "smtp.voo.be"))},
      {"bluewin.ch", with_tls("imaps.bluewin.ch", "smtpauths.bluewin.ch")},
  };
}

std::vector<Row> exchanger_domains() {
  return {
      {"google.com googlemail.com", oauth_preset(OAuthProvider::google)},
      {"outlook.com", oauth_preset(OAuthProvider::microsoft)},
      {"ovh.net", with_tls("ssl0.ovh.net", "ssl0.ovh.net")},
      {"kundenserver.de", with_tls("imap.ionos.de", "smtp.ionos.de")},
      {"gandi.net", with_tls("mail.gandi.net", "mail.gandi.net")},
      {"infomaniak.ch infomaniak.com", infomaniak()},
      {"hostinger.com", with_tls("imap.hostinger.com", "smtp.hostinger.com")},
      {"messagingengine.com", fastmail()},
      {"protonmail.ch", proton_bridge()},
  };
}

template <class Test>
std::optional<ProviderPreset> first_preset(const std::vector<Row>& table, Test applies_to) {
  const Row* found = find_first(
      table, [&](const Row& row) { return std::ranges::any_of(text::tokens(row.domains), applies_to); });
  return found ? std::optional(found->preset) : std::nullopt;
}

// What follows a whole label: "co.uk" for "ionos" in "mx00.ionos.co.uk".
std::optional<std::string> label_suffix(std::string_view host, std::string_view label) {
  const std::string dotted = fmt::format(".{}", host);
  const auto halves = text::split_first(dotted, fmt::format(".{}.", label));
  return halves ? std::optional<std::string>(halves->second) : std::nullopt;
}

}  // namespace

std::optional<ProviderPreset> builtin_preset(std::string_view domain) {
  const std::string lowered = text::lower(domain);
  return first_preset(address_domains(), [&](std::string_view known) { return known == lowered; });
}

std::optional<ProviderPreset> preset_for_mx_host(std::string_view host) {
  const std::string name = text::lower(text::trim_end_chars(host, U"."));
  auto preset =
      first_preset(exchanger_domains(), [&](std::string_view known) { return host_matches(name, known); });
  if (preset) return preset;
  // These two have a domain in each country.
  if (auto suffix = label_suffix(name, "ionos")) {
    return with_tls("imap.ionos." + *suffix, "smtp.ionos." + *suffix);
  }
  if (auto suffix = label_suffix(name, "zoho")) {
    return with_tls("imappro.zoho." + *suffix, "smtppro.zoho." + *suffix);
  }
  return std::nullopt;
}

ProviderPreset oauth_preset(OAuthProvider provider) {
  ProviderPreset preset = provider == OAuthProvider::google
                              ? with_tls("imap.gmail.com", "smtp.gmail.com")
                              : with_smtp_start_tls("outlook.office365.com", "smtp.office365.com");
  preset.oauth = provider;
  return preset;
}

AccountConfig account_from_preset(const ProviderPreset& preset, std::string_view address) {
  const bool whole_address = preset.username_form == UsernameForm::address;
  return {.id = text::lower(text::trim(address)),
          .label = std::string(address),
          .email = std::string(address),
          .username = std::string(whole_address ? address : local_part(address)),
          .imap = preset.imap,
          .smtp = preset.smtp,
          .oauth = preset.oauth};
}

AccountConfig oauth_account(OAuthProvider provider, std::string_view address) {
  return account_from_preset(oauth_preset(provider), address);
}

}  // namespace plivet::providers
