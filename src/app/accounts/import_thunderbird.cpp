#include <map>

#include "app/accounts/import.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/autoconfig/document.hpp"
#include "mail/providers/presets.hpp"

namespace plivet::accounts {
namespace {

// Takes the quotes and the escapes off a string. Numbers and booleans stay as they are written.
std::string unquote(std::string_view literal) {
  literal = text::trim(literal);
  literal = text::strip_prefix(literal, "\"").value_or(literal);
  literal = text::strip_suffix(literal, "\"").value_or(literal);
  std::string plain;
  for (std::size_t at = 0; at < literal.size(); ++at) {
    std::string_view pair = literal.substr(at, 2);
    if (pair == R"(\\)" || pair == R"(\")") ++at;
    plain += literal[at];
  }
  return plain;
}

// The lines `user_pref("key", value);` of a prefs.js.
class Preferences {
 public:
  explicit Preferences(std::string_view script) {
    for (std::string_view line : text::lines(script)) {
      auto call = text::strip_prefix(text::trim(line), "user_pref(");
      auto arguments = text::strip_suffix(call.value_or(""), ");");
      if (auto pair = text::split_first(arguments.value_or(""), ",")) {
        values_.insert_or_assign(unquote(pair->first), unquote(pair->second));
      }
    }
  }

  // Thunderbird writes an empty value for what is left unset, such as "use the default server": a blank
  // address or host would give an account that can neither sign in nor be told apart.
  std::optional<std::string> get(const std::string& key) const {
    auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : text::non_blank(found->second);
  }

 private:
  std::map<std::string, std::string> values_;
};

struct Protocol {
  const char* security_key;
  uint16_t start_tls_port;
  uint16_t tls_port;
};
constexpr Protocol imap_protocol{"socketType", 143, 993};
constexpr Protocol smtp_protocol{"try_ssl", 587, 465};

// Thunderbird keeps a server's first host and user name, which name its folders on disk, and writes the ones
// the user changed them to beside them.
std::optional<std::string> current(const Preferences& prefs, const std::string& prefix,
                                   std::string_view name) {
  if (auto changed = prefs.get(fmt::format("{}real{}", prefix, name))) return changed;
  return prefs.get(prefix + std::string(name));
}

// Nothing for a server that is not always encrypted: 2 stands for STARTTLS and 3 for TLS.
std::optional<ServerConfig> read_server(const Preferences& prefs, const std::string& prefix,
                                        const Protocol& protocol) {
  auto host = current(prefs, prefix, "hostname");
  auto security = prefs.get(prefix + protocol.security_key);
  if (!host || (security != "2" && security != "3")) return std::nullopt;

  auto port = autoconfig::parse_uint16(prefs.get(prefix + "port").value_or(""));
  if (security == "3") return ServerConfig{*host, port.value_or(protocol.tls_port), Security::tls};
  return ServerConfig{*host, port.value_or(protocol.start_tls_port), Security::start_tls};
}

std::optional<AccountConfig> read_account(const Preferences& prefs, std::string_view id) {
  auto server_key = prefs.get(fmt::format("mail.account.{}.server", id));
  auto identities = prefs.get(fmt::format("mail.account.{}.identities", id));
  if (!server_key || !identities) return std::nullopt;
  std::string server = fmt::format("mail.server.{}.", *server_key);
  std::string identity = fmt::format("mail.identity.{}.", identities->substr(0, identities->find(',')));

  auto address = prefs.get(identity + "useremail");
  auto smtp_key = prefs.get(identity + "smtpServer");
  if (!smtp_key) smtp_key = prefs.get("mail.smtp.defaultserver");
  if (prefs.get(server + "type") != "imap" || !address || !smtp_key) return std::nullopt;

  auto imap = read_server(prefs, server, imap_protocol);
  auto smtp = read_server(prefs, fmt::format("mail.smtpserver.{}.", *smtp_key), smtp_protocol);
  if (!imap || !smtp) return std::nullopt;
  AccountConfig account = providers::account_from_preset({*imap, *smtp}, *address);
  account.label = prefs.get(server + "name").value_or(*address);
  account.username = current(prefs, server, "userName").value_or(*address);
  return account;
}

std::vector<fs::path> profiles_in(const fs::path& folder) {
  std::vector<fs::path> profiles;
  best_effort([&] { profiles.assign(fs::directory_iterator(folder), {}); });
  std::ranges::sort(profiles);
  return profiles;
}

}  // namespace

std::vector<AccountConfig> scan_thunderbird(const platform::Folders& folders) {
  std::vector<fs::path> profiles;
  if (folders.roaming_data) append(profiles, profiles_in(*folders.roaming_data / "Thunderbird" / "Profiles"));
  if (folders.home) append(profiles, profiles_in(*folders.home / ".thunderbird"));

  std::vector<AccountConfig> found;
  for (const fs::path& profile : profiles) {
    auto script = best_effort([&] { return read_file(profile / "prefs.js"); });
    if (!script || !text::is_valid_utf8(*script)) continue;
    Preferences prefs(*script);
    std::string ids = prefs.get("mail.accountmanager.accounts").value_or("");
    for (std::string_view id : text::split(ids, ",")) {
      if (auto account = read_account(prefs, id)) found.push_back(std::move(*account));
    }
  }
  return found;
}

}  // namespace plivet::accounts
