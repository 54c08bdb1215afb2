#include "mail/autoconfig/dns.hpp"

#include "base/json.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/autoconfig/document.hpp"

namespace plivet::autoconfig {
namespace {

constexpr std::string_view two_level_suffixes[] = {"co.uk",  "org.uk", "ac.uk",  "gov.uk", "com.au", "net.au",
                                                   "org.au", "co.nz",  "co.jp",  "ne.jp",  "or.jp",  "co.kr",
                                                   "com.br", "com.ar", "com.mx", "co.za",  "co.in",  "co.il",
                                                   "com.cn", "com.tw", "com.tr", "com.sg", "com.hk"};

struct DnsAnswer {
  std::string data;
};
PLIVET_RECORD(DnsAnswer, data)

struct DnsReply {
  std::vector<DnsAnswer> answers;
};
PLIVET_RECORD(DnsReply, (answers, defaulted, key("Answer")))

struct Exchanger {
  uint16_t preference;
  std::string host;
};

std::optional<Exchanger> parse_mx(std::string_view data) {
  const std::vector<std::string_view> words = text::tokens(data);
  if (words.size() < 2) return std::nullopt;
  const std::optional<uint16_t> preference = parse_uint16(words[0]);
  const std::string_view host = text::trim_end_chars(words[1], U".");
  if (!preference || host.empty()) return std::nullopt;
  return Exchanger{*preference, text::lower(host)};
}

bool is_label(std::string_view label) {
  return !label.empty() && text::char_count(label) <= 63 &&
         std::ranges::all_of(text::to_chars(label),
                             [](char32_t c) { return text::is_alphanumeric(c) || c == '-'; });
}

}  // namespace

bool is_host_name(std::string_view name) {
  const std::vector<std::string_view> labels = text::split(name, ".");
  // A last label that starts with a digit would make the name an IP address.
  return name.size() <= 253 && std::ranges::all_of(labels, is_label) &&
         !text::is_ascii_digit(labels.back()[0]);
}

std::optional<std::string> preferred_exchanger(std::string_view reply) {
  std::optional<Exchanger> best;
  for (const DnsAnswer& answer : json::try_read<DnsReply>(reply).value_or(DnsReply{}).answers) {
    std::optional<Exchanger> exchanger = parse_mx(answer.data);
    if (exchanger && (!best || exchanger->preference < best->preference)) best = std::move(exchanger);
  }
  return best ? std::optional(best->host) : std::nullopt;
}

std::string registrable_domain(std::string_view host) {
  const std::vector<std::string_view> labels = text::split(host, ".");
  auto last = [&](std::size_t count) {
    return text::join(std::span(labels).last(std::min(count, labels.size())), ".");
  };
  return contains(two_level_suffixes, last(2)) ? last(3) : last(2);
}

}  // namespace plivet::autoconfig
