#include "base/url.hpp"

#include <curl/curl.h>
#include <fmt/core.h>

#include "base/handle.hpp"
#include "base/text.hpp"

namespace plivet {
namespace {

using CurlUrl = Handle<CURLU, curl_url_cleanup>;

bool navigate(const CurlUrl& url, std::string_view reference) {
  constexpr unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE;
  return !text::has_line_break_or_nul(reference) &&
         curl_url_set(url.get(), CURLUPART_URL, std::string(reference).c_str(), flags) == CURLUE_OK;
}

std::string component(const CurlUrl& url, CURLUPart which, unsigned flags = 0) {
  char* value = nullptr;
  curl_url_get(url.get(), which, &value, flags);
  Handle<char, curl_free> owned(value);
  return value ? value : "";
}

std::optional<Url> describe(const CurlUrl& url) {
  std::string host = text::ascii_lower(text::trim_chars(component(url, CURLUPART_HOST), U"[]"));
  if (host.empty()) return std::nullopt;
  return Url{
      .text = text::replace_all(component(url, CURLUPART_URL), " ", "%20"),
      .scheme = component(url, CURLUPART_SCHEME),
      .host = std::move(host),
      .port = text::parse_integer<uint16_t>(component(url, CURLUPART_PORT, CURLU_DEFAULT_PORT)).value_or(0),
      .path = component(url, CURLUPART_PATH),
      .query = component(url, CURLUPART_QUERY),
  };
}

std::string form_unescape(std::string_view text) {
  return text::to_valid_utf8(percent_decode(text::replace_all(text, "+", " ")));
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  CurlUrl url(curl_url());
  return navigate(url, text) ? describe(url) : std::nullopt;
}

std::optional<Url> Url::resolve(std::string_view reference) const {
  CurlUrl url(curl_url());
  return navigate(url, text) && navigate(url, reference) ? describe(url) : std::nullopt;
}

bool Url::same_origin(const Url& other) const {
  return scheme == other.scheme && host == other.host && port == other.port;
}

bool host_matches(std::string_view host, std::string_view domain) {
  std::string lowered = text::ascii_lower(host);
  auto rest = text::strip_suffix(lowered, text::ascii_lower(domain));
  return rest && (rest->empty() || rest->ends_with('.'));
}

std::string percent_encode(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (text::is_ascii_alphanumeric(c) || std::string_view("-._~").find(c) != std::string_view::npos) {
      escaped += c;
    } else {
      escaped += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
  }
  return escaped;
}

std::string percent_decode(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool may_escape = text[i] == '%' && i + 2 < text.size();
    auto byte = may_escape ? text::parse_integer<uint8_t>(text.substr(i + 1, 2), 16) : std::nullopt;
    decoded += byte ? static_cast<char>(*byte) : text[i];
    if (byte) i += 2;
  }
  return decoded;
}

std::string form_encode(const FormFields& fields) {
  std::vector<std::string> pairs;
  for (const auto& [name, value] : fields)
    pairs.push_back(percent_encode(name) + '=' + percent_encode(value));
  return text::join(pairs, "&");
}

FormFields form_decode(std::string_view text) {
  FormFields fields;
  for (std::string_view pair : text::split(text, "&")) {
    if (pair.empty()) continue;
    auto [name, value] = text::split_first(pair, "=").value_or(text::Halves{pair, ""});
    fields.emplace_back(form_unescape(name), form_unescape(value));
  }
  return fields;
}

}  // namespace plivet
