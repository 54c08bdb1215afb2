#include "mail/smtp/mailbox.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "mail/mime/gmime.hpp"
#include "mail/net/mail_error.hpp"

namespace plivet::smtp {
namespace {

constexpr std::size_t max_local_part_bytes = 64;
constexpr std::size_t max_domain_bytes = 253;

[[noreturn]] void refuse(std::string_view written, std::string_view reason) {
  throw MailError(MailError::Kind::send, fmt::format("adresse invalide {} : {}", written, reason));
}

// Not empty, and only ASCII letters, digits and these signs.
bool is_made_of(std::string_view word, std::string_view signs) {
  return !word.empty() && std::ranges::all_of(word, [&](char c) {
    return text::is_ascii_alphanumeric(c) || signs.find(c) != signs.npos;
  });
}

std::optional<std::string_view> between(std::string_view text, char open, char close) {
  if (text.size() < 2 || text.front() != open || text.back() != close) return std::nullopt;
  return text.substr(1, text.size() - 2);
}

bool is_local_part(std::string_view local) {
  if (local.size() > max_local_part_bytes) return false;
  if (auto quoted = between(local, '"', '"')) return is_made_of(*quoted, "!#$%&'*+-/=?^_`{|}~. (),:;@[]");
  return is_made_of(local, "!#$%&'*+-/=?^_`{|}~.");
}

// An international domain travels as Punycode.
std::optional<std::string> ascii_domain(std::string_view domain) {
  if (domain.size() > max_domain_bytes || text::has_control(domain)) return std::nullopt;
  std::string ascii(domain);
  if (auto literal = between(domain, '[', ']'))
    return is_made_of(*literal, ".:") ? std::optional(ascii) : std::nullopt;
  if (!text::is_ascii(domain)) {
    mime::OwnedText converted(g_hostname_to_ascii(ascii.c_str()));
    if (!converted) return std::nullopt;
    ascii = converted.get();
  }
  auto is_label = [](std::string_view label) { return is_made_of(label, "-_"); };
  if (ascii.size() > max_domain_bytes || !std::ranges::all_of(text::split(ascii, "."), is_label))
    return std::nullopt;
  return ascii;
}

// Why the address cannot be used, if it cannot.
std::optional<std::string_view> fault_in(std::string_view address) {
  auto halves = text::split_last(address, "@");
  if (!halves) return "Missing domain or user";
  if (!is_local_part(halves->first)) return "Invalid email user";
  if (!ascii_domain(halves->second)) return "Invalid email domain";
  return std::nullopt;
}

// `written` is what a refusal quotes.
std::string checked_address(std::string_view address, std::string_view written) {
  if (auto fault = fault_in(address)) refuse(written, *fault);
  auto [local, domain] = *text::split_last(address, "@");
  return fmt::format("{}@{}", local, *ascii_domain(domain));
}

std::string unquoted(std::string_view name) {
  auto quoted = between(name, '"', '"');
  if (!quoted) return std::string(name);
  std::string plain;
  for (std::size_t at = 0; at < quoted->size(); ++at) {
    if ((*quoted)[at] == '\\' && at + 1 < quoted->size()) ++at;
    plain += (*quoted)[at];
  }
  return plain;
}

}  // namespace

bool is_usable_address(std::string_view address) {
  return !fault_in(address);
}

Mailbox sender_mailbox(std::optional<std::string> name, std::string_view address) {
  return {std::move(name), checked_address(address, address)};
}

Mailbox parse_mailbox(std::string_view entry) {
  entry = text::trim(entry);
  if (entry.empty()) refuse(entry, "Invalid input");
  auto halves = text::split_last(entry, "<");
  if (!halves) return sender_mailbox(std::nullopt, entry);
  auto address = text::strip_suffix(halves->second, ">");
  if (!address) refuse(entry, "Unbalanced angle bracket");
  return {text::non_blank(unquoted(text::trim(halves->first))), checked_address(text::trim(*address), entry)};
}

}  // namespace plivet::smtp
