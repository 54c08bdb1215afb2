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

struct CssString {
  std::string_view content;
  std::size_t length = 0;  // with its quotes; npos when it has no end
};

// The CSS string that the text starts with. In an attribute, a double quote is written "&quot;".
std::optional<CssString> leading_string(std::string_view css) {
  for (std::string_view quote : {"&quot;", "&#39;", "\"", "'"}) {
    if (!css.starts_with(quote)) continue;
    const std::size_t end = css.find(quote, quote.size());
    if (end == css.npos) return CssString{.content = {}, .length = css.npos};
    return CssString{.content = css.substr(quote.size(), end - quote.size()), .length = end + quote.size()};
  }
  return std::nullopt;
}

std::string_view skip_blanks(std::string_view css) {
  return css.substr(std::min(css.find_first_not_of(" \t\r\n\f"), css.size()));
}

// The bare strings that image-set() takes for pictures, each at the start of an option, from just after its
// parenthesis; the position where it ends.
std::size_t append_image_set_strings(std::string_view css, std::vector<std::string_view>& addresses) {
  int depth = 0;
  bool option_starts = true;
  std::size_t index = 0;
  while (index < css.size()) {
    if (const auto string = leading_string(css.substr(index))) {
      if (string->length == css.npos) return css.size();
      if (option_starts && depth == 0) addresses.push_back(string->content);
      index += string->length;
      option_starts = false;
      continue;
    }
    const char c = css[index++];
    if (c == '<' || c == '{' || c == '}' || (c == ')' && depth == 0)) break;
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (c == ',' && depth == 0) {
      option_starts = true;
    } else if (!text::contains(" \t\r\n\f", std::string_view(&c, 1))) {
      option_starts = false;
    }
  }
  return index;
}

// Besides url(), CSS loads what @import and image-set() name with a bare string.
std::vector<std::string_view> string_addresses(std::string_view css, std::string_view lowered) {
  std::vector<std::string_view> addresses;
  constexpr std::string_view import = "@import";
  for (std::size_t start = lowered.find(import); start != lowered.npos;) {
    const std::string_view rest = skip_blanks(css.substr(start + import.size()));
    const auto string = leading_string(rest);
    if (string && string->length == css.npos) break;
    if (string) addresses.push_back(string->content);
    start = lowered.find(import, css.size() - rest.size() + (string ? string->length : 0));
  }
  constexpr std::string_view image_set = "image-set(";
  for (std::size_t start = lowered.find(image_set); start != lowered.npos;) {
    const std::size_t options = start + image_set.size();
    start = lowered.find(image_set, options + append_image_set_strings(css.substr(options), addresses));
  }
  return addresses;
}

// What each url(), @import and image-set() names, in the order of the text.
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
  append(addresses, string_addresses(css, lowered));
  // A string can hold "url(", and replacing pieces that overlap would tear the text.
  std::ranges::stable_sort(addresses, {}, [](std::string_view address) { return address.data(); });
  std::vector<std::string_view> apart;
  for (std::string_view address : addresses) {
    if (apart.empty() || address.data() >= apart.back().data() + apart.back().size())
      apart.push_back(address);
  }
  return apart;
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
