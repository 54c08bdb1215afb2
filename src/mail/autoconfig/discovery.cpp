#include "mail/autoconfig/discovery.hpp"

#include "base/addresses.hpp"
#include "base/maker.hpp"
#include "base/text.hpp"
#include "mail/autoconfig/dns.hpp"
#include "mail/autoconfig/document.hpp"
#include "mail/net/mail_error.hpp"
#include "mail/providers/presets.hpp"

namespace plivet::autoconfig {
namespace {

constexpr Duration request_limit = 8s;
constexpr std::size_t max_answer_bytes = std::size_t{1} << 20;

// What the network knows about one address. A source that fails in any way just knows nothing.
class Lookup {
 public:
  Lookup(HttpClient& http, const Deadline& deadline, std::string_view address)
      : http_(http), deadline_(deadline), address_(address) {}

  std::optional<AccountConfig> in_provider_database(std::string_view domain) const {
    if (!is_host_name(domain)) return std::nullopt;
    return fetch_config(fmt::format("{}/v1.1/{}", addresses::provider_database, domain));
  }

  std::optional<AccountConfig> in_own_document(std::string_view domain) const {
    if (!is_host_name(domain)) return std::nullopt;
    const std::string file = "mail/config-v1.1.xml?emailaddress=" + percent_encode(address_);
    if (auto account = fetch_config(fmt::format("https://autoconfig.{}/{}", domain, file))) return account;
    return fetch_config(fmt::format("https://{}/.well-known/autoconfig/{}", domain, file));
  }

  std::optional<std::string> exchanger_of(const std::string& domain) const {
    if (!is_host_name(domain)) return std::nullopt;
    const auto reply = get({.url = fmt::format("{}/dns-query?{}", addresses::dns_resolver,
                                               form_encode({{"name", domain}, {"type", "MX"}})),
                            .headers = {{"accept", "application/dns-json"}}});
    return reply ? preferred_exchanger(reply->body) : std::nullopt;
  }

 private:
  std::optional<AccountConfig> fetch_config(std::string url) const {
    const auto response = get({.url = std::move(url)});
    return response && response->ok() ? read_config(response->body, address_) : std::nullopt;
  }

  std::optional<HttpResponse> get(HttpRequest request) const {
    request.headers.push_back({"User-Agent", user_agent()});
    request.max_bytes = max_answer_bytes;
    // The answer names the server that will be given the password, so it must not travel in the clear.
    request.allow_redirect = only_to_https;
    return best_effort([&] { return http_.send(std::move(request), deadline_.within(request_limit)); });
  }

  HttpClient& http_;
  const Deadline& deadline_;
  std::string_view address_;
};

DiscoveryResult make_result(AccountConfig account, DiscoverySource source) {
  account.oauth = oauth_provider_for_host(account.imap.host);
  AuthHint hint = auth_hint(account.imap.host);
  return {.account = std::move(account), .source = source, .auth = hint.kind, .help = std::move(hint.help)};
}

std::optional<AccountConfig> from_exchanger(const Lookup& lookup, std::string_view exchanger,
                                            std::string_view address, std::string_view domain) {
  if (auto preset = providers::preset_for_mx_host(exchanger))
    return providers::account_from_preset(*preset, address);
  const std::string hosting_domain = registrable_domain(exchanger);
  return hosting_domain == domain ? std::nullopt : lookup.in_provider_database(hosting_domain);
}

providers::ProviderPreset guessed_preset(const std::string& domain,
                                         const std::optional<std::string>& exchanger) {
  const bool self_hosted = exchanger && host_matches(*exchanger, domain);
  return {.imap = {self_hosted ? *exchanger : "imap." + domain, 993, Security::tls},
          .smtp = {self_hosted ? *exchanger : "smtp." + domain, 465, Security::tls}};
}

}  // namespace

DiscoveryResult discover(HttpClient& http, const Deadline& deadline, std::string_view typed_address) {
  const std::string_view address = text::trim(typed_address);
  const auto halves = text::split_first(address, "@");
  if (!halves || halves->first.empty() || !text::contains(halves->second, ".")) {
    throw MailError(MailError::Kind::no_config, std::string(address));
  }
  const std::string domain = text::lower(halves->second);

  const auto builtin = providers::builtin_preset(domain);
  if (builtin && builtin->sure) {
    return make_result(providers::account_from_preset(*builtin, address), DiscoverySource::builtin);
  }
  const Lookup lookup(http, deadline, address);
  if (auto account = lookup.in_provider_database(domain))
    return make_result(*account, DiscoverySource::ispdb);
  if (auto account = lookup.in_own_document(domain))
    return make_result(*account, DiscoverySource::domain_autoconfig);

  const std::optional<std::string> exchanger = lookup.exchanger_of(domain);
  if (auto account = exchanger ? from_exchanger(lookup, *exchanger, address, domain) : std::nullopt) {
    return make_result(*account, DiscoverySource::mx_provider);
  }
  return make_result(
      providers::account_from_preset(builtin.value_or(guessed_preset(domain, exchanger)), address),
      DiscoverySource::guess);
}

}  // namespace plivet::autoconfig
