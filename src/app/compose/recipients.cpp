#include "app/compose/recipients.hpp"

#include <set>

#include "app/store/accounts.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/smtp/headers.hpp"
#include "mail/smtp/mailbox.hpp"

namespace plivet::compose {
namespace {

[[noreturn]] void refuse(std::string_view entry) {
  fail("Adresse invalide : « {} ».", entry);
}

// A separator counts only outside quotes and angle brackets.
std::vector<std::string> split_entries(std::string_view typed) {
  std::vector<std::string> entries(1);
  bool quoted = false;
  bool bracketed = false;
  for (char c : typed) {
    if (c == '"') quoted = !quoted;
    if (c == '<' || c == '>') bracketed = c == '<';
    if ((c == '\n' || c == ',' || c == ';') && !quoted && !bracketed) {
      entries.emplace_back();
    } else {
      entries.back() += c;
    }
  }
  return entries;
}

bool looks_like_address(std::string_view address) {
  return text::contains(address, "@") && !text::contains(address, " ") && !text::has_control(address);
}

bool is_recipient(std::string_view entry) {
  const auto halves = text::split_last(entry, "<");
  const std::string_view address = halves ? text::trim_end_chars(halves->second, U">") : entry;
  return looks_like_address(text::trim(address)) && !address.starts_with('@') && !address.ends_with('@');
}

}  // namespace

std::vector<std::string> parse_recipients(std::string_view typed) {
  std::vector<std::string> recipients;
  for (const std::string& piece : split_entries(typed)) {
    std::string_view entry = text::trim(piece);
    if (entry.empty()) continue;
    if (!is_recipient(entry)) refuse(entry);
    recipients.emplace_back(entry);
  }
  return recipients;
}

std::vector<std::string> parse_address_list(const std::vector<std::string>& addresses) {
  std::vector<std::string> checked;
  for (const std::string& written : addresses) {
    std::string_view address = text::trim(written);
    if (address.empty()) continue;
    if (!looks_like_address(address)) refuse(address);
    if (!holds_address(checked, address)) checked.emplace_back(address);
  }
  return checked;
}

std::string canonical_address(std::string_view address) {
  std::string lower = text::lower(text::trim(address));
  auto halves = text::split_last(lower, "@");
  if (!halves) return lower;
  auto [local, domain] = *halves;
  local = local.substr(0, local.find('+'));
  if (domain == "gmail.com" || domain == "googlemail.com")
    return text::replace_all(local, ".", "") + "@gmail.com";
  return fmt::format("{}@{}", local, domain);
}

std::vector<std::string> reply_all_cc(Store& store, const EmailMessage& mail) {
  std::set<std::string> served{canonical_address(smtp::reply_recipient(mail))};
  for (const AccountConfig& account : store::list_accounts(store))
    served.insert(canonical_address(account.email));

  std::vector<std::string> copies;
  for (const auto* list : {&mail.to, &mail.cc}) {
    for (const Address& address : *list) {
      // An address that its sender wrote without a domain reaches nobody, and would stop the reply to all.
      if (!smtp::is_usable_address(address.email)) continue;
      if (served.insert(canonical_address(address.email)).second)
        copies.push_back(text::lower(address.email));
    }
  }
  return copies;
}

Copies merge_copies(std::vector<std::string> base, const std::vector<std::string>& cc,
                    const std::vector<std::string>& bcc) {
  Copies copies{.cc = std::move(base)};
  auto is_new = [&](const std::string& address) { return !holds_address(copies.cc, address); };
  append(copies.cc, filtered(parse_address_list(cc), is_new));
  copies.bcc = filtered(parse_address_list(bcc), is_new);
  return copies;
}

std::string recipients_text(const std::vector<std::string>& to, const std::vector<std::string>& cc,
                            const std::vector<std::string>& bcc) {
  std::vector<std::string> all = to;
  append(all, cc);
  append(all, bcc);
  return text::join(all, ", ");
}

}  // namespace plivet::compose
