#include "app/reader/remote_urls.hpp"

#include <algorithm>
#include <charconv>

#include "app/reader/data_urls.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/html/scanner.hpp"
#include "mail/signature/sanitizer.hpp"

namespace plivet::images {
namespace {

constexpr std::string_view transparent_pixel =
    "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";

std::string_view skip_blanks_and_quotes(std::string_view css) {
  for (;;) {
    css.remove_prefix(std::min(css.find_first_not_of(" \t\r\n\"'"), css.size()));
    const auto after_quote = text::strip_prefix(css, "&quot;");
    if (!after_quote) return css;
    css = *after_quote;
  }
}

// What each url() names. In an attribute, a double quote is written "&quot;".
std::vector<std::string_view> css_addresses(std::string_view css) {
  constexpr std::string_view opener = "url(";
  const std::string lowered = text::ascii_lower(css);
  std::vector<std::string_view> addresses;
  for (std::size_t start = lowered.find(opener); start != lowered.npos;) {
    const std::string_view rest = skip_blanks_and_quotes(css.substr(start + opener.size()));
    std::size_t length = 0;
    while (length < rest.size() && !text::contains(" \"')<", rest.substr(length, 1)) &&
           !rest.substr(length).starts_with("&quot;")) {
      ++length;
    }
    addresses.push_back(rest.substr(0, length));
    start = lowered.find(opener, css.size() - rest.size() + length);
  }
  return addresses;
}

bool is_tiny_dimension(std::optional<std::string_view> value) {
  if (!value) return false;
  const auto pixels = text::parse_integer<uint32_t>(value->substr(0, value->find_first_not_of("0123456789")));
  return pixels && *pixels <= 2;
}

// What the declarations of a style attribute give the property, lowered and without "!important". The last
// one holds, as in a browser.
std::optional<std::string> style_property(const html::Token& tag, std::string_view property) {
  std::optional<std::string> found;
  for (std::string_view declaration : text::split(tag.attribute("style").value_or(""), ";")) {
    const auto halves = text::split_first(declaration, ":");
    if (!halves || text::ascii_lower(text::trim(halves->first)) != property) continue;
    const std::string value = text::ascii_lower(text::trim(halves->second));
    found = std::string(text::trim(text::strip_suffix(value, "!important").value_or(value)));
  }
  return found;
}

// Two pixels at most, written in pixels or with no unit. A picture drawn "1em" wide, as mail draws its emoji,
// is as tall as the text.
bool is_tiny_length(const std::optional<std::string>& length) {
  if (!length) return false;
  const std::string_view written = *length;
  double size = 0;
  const auto [unit, error] = std::from_chars(written.data(), written.data() + written.size(), size);
  if (error != std::errc() || size < 0) return false;
  const std::string_view unit_text(unit, written.data() + written.size() - unit);
  return size == 0 || (size <= 2 && (unit_text.empty() || unit_text == "px"));
}

// As the attribute or the style draws it.
bool is_tiny(const html::Token& tag, std::string_view dimension) {
  return is_tiny_dimension(tag.attribute(dimension)) || is_tiny_length(style_property(tag, dimension));
}

// A picture that nobody can see is there to tell the sender that the mail was read.
bool is_invisible(const html::Token& tag) {
  return (is_tiny(tag, "width") && is_tiny(tag, "height")) || style_property(tag, "display") == "none" ||
         style_property(tag, "visibility") == "hidden";
}

std::vector<std::string_view> addresses_in(const html::Token& token) {
  if (token.kind == html::Token::Kind::raw_text) return css_addresses(token.source);
  std::vector<std::string_view> addresses;
  if (token.kind != html::Token::Kind::open) return addresses;
  for (const html::Attribute& attribute : token.attributes()) {
    if (attribute.name == "src" || attribute.name == "background") addresses.push_back(attribute.value);
    if (attribute.name == "style") append(addresses, css_addresses(attribute.value));
  }
  return addresses;
}

}  // namespace

// Only real attributes and style sheets are searched. Text can imitate an attribute, and replacing what
// follows it would cut through tags and undo the sanitiser's work.
std::vector<RemoteUrl> collect_remote_urls(std::string_view html) {
  std::vector<RemoteUrl> urls;
  for (html::Scanner scanner(html); auto token = scanner.next();) {
    const std::vector<std::string_view> addresses = addresses_in(*token);
    const bool invisible =
        !addresses.empty() && token->kind == html::Token::Kind::open && is_invisible(*token);
    for (std::string_view address : addresses) {
      if (signature::is_remote_address(text::trim(address))) urls.push_back({text::trim(address), invisible});
    }
  }
  return urls;
}

bool has_remote_content(std::string_view html) {
  const std::string lowered = text::ascii_lower(html);
  return text::contains_any(lowered, {"src=\"http", "src=\"//", "background=\"http", "background=\"//"}) ||
         std::ranges::any_of(css_addresses(lowered), [](std::string_view address) {
           return !address.starts_with("data:") && !address.starts_with("cid:");
         });
}

std::string blank_remote_urls(std::string_view html, const std::vector<RemoteUrl>& urls) {
  Splicer splicer(html);
  for (const RemoteUrl& url : urls) splicer.replace(url.text, transparent_pixel);
  return splicer.finish();
}

std::string replace_remote_urls(std::string_view html, const std::vector<RemoteUrl>& urls,
                                const FetchedImages& fetched) {
  const std::string absent = std::string(transparent_pixel).append("#absent");
  EmbeddingBudget budget;
  Splicer splicer(html);
  for (const RemoteUrl& url : urls) {
    const auto image = fetched.find(url.text);
    const bool shown = image != fetched.end() && budget.take(*image->second);
    splicer.replace(url.text, shown ? *image->second : absent);
  }
  return splicer.finish();
}

}  // namespace plivet::images
