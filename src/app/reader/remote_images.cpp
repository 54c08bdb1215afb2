#include "app/reader/remote_images.hpp"

#include "app/reader/data_urls.hpp"
#include "app/reader/private_addresses.hpp"
#include "app/services/shared_state.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/signature/sanitizer.hpp"

namespace plivet::images {
namespace {

constexpr std::size_t max_images_per_mail = 80;
constexpr std::size_t max_parallel_fetches = 8;
constexpr std::size_t max_image_bytes = std::size_t{5} << 20;
constexpr std::size_t max_redirects = 4;

// A common browser's, so that a fetch says nothing about the reader.
constexpr std::string_view browser_user_agent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/130.0 "
    "Safari/537.36";

constexpr std::string_view tracking_patterns[] = {
    "/open.",  "/open/",     "/o.gif", "/track/open", "/wf/open", "/pixel",     "pixel.gif",
    "/beacon", "/tracking/", "/e/o/",  "/imp?",       "/1x1",     "spacer.gif", "/trk/"};

bool is_tracking_pixel(const RemoteUrl& url) {
  return url.invisible || text::contains_any(text::ascii_lower(url.text), tracking_patterns);
}

// The first distinct addresses. One that is invisible anywhere counts as invisible.
std::vector<RemoteUrl> examined_urls(const std::vector<RemoteUrl>& urls) {
  std::vector<RemoteUrl> distinct;
  for (const RemoteUrl& url : urls) {
    if (RemoteUrl* known = find_by(distinct, &RemoteUrl::text, url.text)) {
      known->invisible |= url.invisible;
    } else if (distinct.size() < max_images_per_mail) {
      distinct.push_back(url);
    }
  }
  return distinct;
}

// The markup writes "&" as "&amp;".
std::string fetch_address(std::string_view written) {
  std::string address = text::replace_all(written, "&amp;", "&");
  return signature::web_address(address).value_or(address);
}

bool may_contact(const Url& url) {
  return (url.scheme == "http" || url.scheme == "https") && !is_blocked_url(url);
}

HttpRequest image_request(const Url& url) {
  return {
      .url = url.text,
      .headers = {{"User-Agent", std::string(browser_user_agent)},
                  {"Accept", "image/avif,image/webp,image/png,image/svg+xml,image/*;q=0.8"}},
      .connect_limit = 5s,
      .max_bytes = max_image_bytes,
      .allow_redirect = [](const Url& next,
                           std::size_t visited) { return visited <= max_redirects && may_contact(next); },
      .allow_address = [](std::string_view address) { return !is_private_ip(address); },
  };
}

ImageCache::DataUrl fetch_image(const Services& services, const std::string& address) {
  const std::optional<Url> url = Url::parse(address);
  if (!url || !may_contact(*url)) return nullptr;
  const auto response =
      best_effort([&] { return services.http.send(image_request(*url), services.lifetime.within(10s)); });
  if (!response || response->status >= 400) return nullptr;
  const auto type = sniff_image_type(response->body);
  return type ? std::make_shared<const std::string>(data_url(*type, response->body)) : nullptr;
}

bool looks_like_svg(std::string_view bytes) {
  const std::string lowered = text::ascii_lower(text::to_valid_utf8(bytes.substr(0, 512)));
  const std::string_view start = text::trim_start(text::trim_chars(lowered, U"\uFEFF"));
  return start.starts_with("<svg") || (start.starts_with("<?xml") && text::contains(start, "<svg"));
}

}  // namespace

FetchedImages fetch_remote_images(const Services& services, const std::vector<RemoteUrl>& urls) {
  Guarded<FetchedImages> fetched;
  auto keep = [&](const RemoteUrl& url, ImageCache::DataUrl image) {
    if (image) fetched.lock()->emplace(url.text, std::move(image));
  };

  TaskPool fetches(max_parallel_fetches);
  for (const RemoteUrl& url : examined_urls(urls)) {
    if (is_tracking_pixel(url)) continue;
    const std::string address = fetch_address(url.text);
    if (auto cached = services.state.images.find(address)) {
      keep(url, *cached);
      continue;
    }
    fetches.spawn([&, url, address] {
      ImageCache::DataUrl image = fetch_image(services, address);
      services.state.images.insert(address, image);
      keep(url, std::move(image));
    });
  }
  fetches.wait_idle();
  return fetched.copy();
}

std::optional<std::string_view> sniff_image_type(std::string_view bytes) {
  using namespace std::string_view_literals;
  auto has = [&](std::size_t offset, std::string_view mark) {
    return bytes.size() >= offset && bytes.substr(offset).starts_with(mark);
  };
  if (has(0, "\x89PNG\r\n\x1A\n")) return "image/png";
  if (has(0, "\xFF\xD8\xFF")) return "image/jpeg";
  if (has(0, "GIF87a") || has(0, "GIF89a")) return "image/gif";
  if (has(0, "RIFF") && has(8, "WEBP")) return "image/webp";
  if (has(0, "BM")) return "image/bmp";
  if (has(0, "\0\0\1\0"sv)) return "image/x-icon";
  if (has(4, "ftypavif") || has(4, "ftypavis")) return "image/avif";
  if (looks_like_svg(bytes)) return "image/svg+xml";
  return std::nullopt;
}

}  // namespace plivet::images
