#include "mail/net/credentials.hpp"

#include <fmt/core.h>

#include "base/encoding.hpp"
#include "base/text.hpp"

namespace plivet {
namespace {

constexpr std::string_view mask = "***";

bool is_word_character_before(std::string_view words, std::size_t end) {
  if (end == 0) return false;
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(words[start]) & 0xC0) == 0x80) --start;
  return text::is_alphanumeric(text::next_char(words, start));
}

bool is_word_character_at(std::string_view words, std::size_t position) {
  return position < words.size() && text::is_alphanumeric(text::next_char(words, position));
}

// A secret this long is masked wherever it stands, run into other text too.
constexpr std::size_t shortest_secret_hidden_everywhere = 4;

// A password of a letter or two must not take every such letter out of the server's sentence, yet still goes
// where the server quotes it: so short a secret is masked only where it stands on its own.
std::string masked(std::string_view words, std::string_view secret) {
  const bool on_its_own_only = text::to_chars(secret).size() < shortest_secret_hidden_everywhere;
  std::string result;
  std::size_t copied = 0;
  for (std::size_t found = words.find(secret); found != words.npos; found = words.find(secret, found + 1)) {
    const std::size_t end = found + secret.size();
    if (found < copied) continue;
    if (on_its_own_only && (is_word_character_before(words, found) || is_word_character_at(words, end))) {
      continue;
    }
    result.append(words.substr(copied, found - copied)).append(mask);
    copied = end;
  }
  return result.append(words.substr(copied));
}

}  // namespace

std::string Credentials::xoauth2_response(std::string_view user) const {
  return base64_encode(fmt::format("user={}\1auth=Bearer {}\1\1", user, secret));
}

std::string Credentials::redact(std::string_view words, std::string_view user) const {
  std::string redacted(words);
  if (secret.empty()) return redacted;
  std::string sasl_plain = base64_encode('\0' + std::string(user) + '\0' + secret);
  std::string escaped = text::replace_all(text::replace_all(secret, "\\", "\\\\"), "\"", "\\\"");
  for (const std::string& form :
       {xoauth2_response(user), sasl_plain, base64_encode(secret), escaped, secret}) {
    redacted = masked(redacted, form);
  }
  return redacted;
}

}  // namespace plivet
