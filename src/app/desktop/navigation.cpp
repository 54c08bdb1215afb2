#include "app/desktop/navigation.hpp"

#include "app/desktop/frontend.hpp"
#include "base/error.hpp"
#include "base/text.hpp"
#include "base/url.hpp"

namespace plivet::desktop {
namespace {

bool starts_with_any(std::string_view url, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view prefix) {
    return text::starts_with_ignore_ascii_case(url, prefix);
  });
}

bool is_web_address(std::string_view url) {
  return starts_with_any(url, {"http://", "https://"});
}

bool is_local_page(std::string_view url) {
  if (starts_with_any(url, {"about:", "blob:", "data:", fmt::format("{}:", own_scheme)})) return true;
  std::optional<Url> parsed = is_web_address(url) ? Url::parse(url) : std::nullopt;
  return parsed && (parsed->host == "localhost" || parsed->host == "127.0.0.1");
}

// Mail programs may attach the files that a mail address names, or copy one into the body, so that a link
// written by a stranger would send them the user's own: those fields are dropped, and the rest is passed on
// as written.
std::string without_attachments(const std::string& url) {
  const std::optional<text::Halves> halves =
      starts_with_any(url, {"mailto:"}) ? text::split_first(url, "?") : std::nullopt;
  if (!halves) return url;
  std::vector<std::string_view> kept;
  for (std::string_view field : text::split(halves->second, "&")) {
    const std::string name = text::ascii_lower(percent_decode(field.substr(0, field.find('='))));
    if (name != "attach" && name != "attachment" && name != "insert") kept.push_back(field);
  }
  return kept.empty() ? std::string(halves->first)
                      : fmt::format("{}?{}", halves->first, text::join(kept, "&"));
}

void open_outside(platform::Opener& opener, const std::string& url) {
  opener.open_url(without_attachments(url));
}

}  // namespace

bool navigation_filter(platform::Opener& opener, const std::string& url) {
  if (is_local_page(url)) return true;
  open_external(opener, url);
  return false;
}

void open_external(platform::Opener& opener, const std::string& url) {
  if (is_web_address(url) || starts_with_any(url, {"mailto:"}))
    best_effort([&] { open_outside(opener, url); });
}

void open_for_page(platform::Opener& opener, const std::string& url) {
  if (!is_web_address(url) && !starts_with_any(url, {"mailto:", "tel:"}))
    fail("Not allowed to open url {}", url);
  open_outside(opener, url);
}

}  // namespace plivet::desktop
