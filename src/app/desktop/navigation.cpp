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

}  // namespace

bool navigation_filter(platform::Opener& opener, const std::string& url) {
  if (is_local_page(url)) return true;
  open_external(opener, url);
  return false;
}

void open_external(platform::Opener& opener, const std::string& url) {
  if (is_web_address(url) || starts_with_any(url, {"mailto:"})) best_effort([&] { opener.open_url(url); });
}

void open_for_page(platform::Opener& opener, const std::string& url) {
  if (!is_web_address(url) && !starts_with_any(url, {"mailto:", "tel:"}))
    fail("Not allowed to open url {}", url);
  opener.open_url(url);
}

}  // namespace plivet::desktop
