#include <algorithm>

#include "app/accounts/import.hpp"
#include "base/text.hpp"
#include "mail/mime/charsets.hpp"
#include "mail/providers/hosts.hpp"
#include "mail/providers/presets.hpp"

namespace plivet::accounts {
namespace {

using platform::Registry;
using ValueType = platform::RegistryValue::Type;

constexpr std::string_view office_versions[] = {"16.0", "15.0"};
// Under a profile, the key that holds its accounts.
constexpr std::string_view accounts_key = "9375CFF0413111d3B88A00104B2A6676";

struct AccountKey {
  const Registry& registry;
  std::string path;

  // Outlook stores some of its texts as binary values.
  std::optional<std::string> text(const std::string& name) const {
    auto value = registry.value(path, name);
    if (!value || (value->type != ValueType::text && value->type != ValueType::binary)) return std::nullopt;
    return text::non_blank(text::trim_end_chars(mime::decode_utf16le(value->bytes), {U"\0", 1}));
  }

  std::optional<uint32_t> number(const std::string& name) const {
    auto value = registry.value(path, name);
    if (!value || value->bytes.size() != sizeof(uint32_t)) return std::nullopt;
    if (value->type == ValueType::little_endian_number) {
      std::ranges::reverse(value->bytes);
    } else if (value->type != ValueType::big_endian_number) {
      return std::nullopt;
    }
    uint32_t number = 0;
    for (unsigned char byte : value->bytes) number = number << 8 | byte;
    return number;
  }

  std::optional<ServerConfig> server(const std::string& protocol, uint16_t tls_port,
                                     const std::string& tls_switch) const {
    auto host = text(protocol + " Server");
    if (!host) return std::nullopt;
    auto port = static_cast<uint16_t>(number(protocol + " Port").value_or(tls_port));
    return ServerConfig{*host, port,
                        port == tls_port || number(tls_switch) == 1u ? Security::tls : Security::start_tls};
  }
};

std::optional<AccountConfig> read_account(const AccountKey& key) {
  auto address = key.text("Email");
  auto imap = key.server("IMAP", 993, "IMAP Use SSL");
  auto smtp = key.server("SMTP", 465, "SMTP Secure Connection");
  if (!address || !imap || !smtp) return std::nullopt;

  AccountConfig account = providers::account_from_preset({*imap, *smtp}, *address);
  account.label = key.text("Account Name").value_or(*address);
  account.username = key.text("IMAP User").value_or(*address);
  account.oauth = autoconfig::oauth_provider_for_host(imap->host);
  return account;
}

}  // namespace

std::vector<AccountConfig> scan_outlook(const Registry& registry) {
  std::vector<AccountConfig> found;
  for (std::string_view version : office_versions) {
    std::string profiles = fmt::format(R"(Software\Microsoft\Office\{}\Outlook\Profiles)", version);
    for (const std::string& profile : registry.sub_keys(profiles)) {
      std::string entries = fmt::format(R"({}\{}\{})", profiles, profile, accounts_key);
      for (const std::string& entry : registry.sub_keys(entries)) {
        if (auto account = read_account({registry, entries + '\\' + entry}))
          found.push_back(std::move(*account));
      }
    }
  }
  return found;
}

}  // namespace plivet::accounts
