#include "mail/signature/inline_images.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <map>

#include "base/encoding.hpp"
#include "base/text.hpp"
#include "mail/html/scanner.hpp"

namespace plivet::signature {
namespace {

constexpr std::string_view attribute_opening = "src=\"";
constexpr std::string_view scheme = "data:";
constexpr std::size_t max_extension_bytes = 32;

std::optional<InlineImage> decode_image(std::string_view url) {
  if (!url.starts_with(scheme) && !url.starts_with("DATA:")) return std::nullopt;
  auto halves = text::split_first(url.substr(scheme.size()), ",");
  if (!halves) return std::nullopt;

  std::vector<std::string_view> header = text::split(halves->first, ";");
  std::string media_type = text::ascii_lower(text::trim(header.front()));
  auto says_base64 = [](std::string_view piece) {
    return text::equals_ignore_ascii_case(text::trim(piece), "base64");
  };
  if (!media_type.starts_with("image/") || std::none_of(header.begin() + 1, header.end(), says_base64))
    return std::nullopt;

  auto bytes = base64_decode(text::join(text::tokens(halves->second), ""));
  if (!bytes || bytes->empty()) return std::nullopt;
  return InlineImage{.media_type = std::move(media_type), .bytes = std::move(*bytes)};
}

// The src attributes of the img elements, written as the sanitiser writes them, in order. Text that reads
// like such an attribute, in the words or in another attribute, is no picture and must go out as written.
std::vector<std::string_view> picture_addresses(std::string_view html) {
  std::vector<std::string_view> addresses;
  for (html::Scanner scanner(html); auto token = scanner.next();) {
    if (token->kind != html::Token::Kind::open || token->name != "img") continue;
    for (const html::Attribute& attribute : token->attributes()) {
      const auto at = static_cast<std::size_t>(attribute.name.data() - html.data());
      if (text::equals_ignore_ascii_case(html.substr(at, attribute_opening.size()), attribute_opening) &&
          attribute.value.data() == html.data() + at + attribute_opening.size()) {
        addresses.push_back(attribute.value);
      }
    }
  }
  return addresses;
}

// It goes into a header, so only harmless characters are kept.
std::string extension_of(std::string_view media_type) {
  while (auto rest = text::strip_prefix(media_type, "image/")) media_type = *rest;
  std::string extension = text::replace_all(media_type, "jpeg", "jpg");
  std::erase_if(extension, [](unsigned char c) {
    return !text::is_ascii_alphanumeric(c) && c != '+' && c != '-' && c != '.';
  });
  return extension.substr(0, max_extension_bytes);
}

}  // namespace

InlinedHtml inline_data_images(std::string_view html) {
  const std::string tag = hex_encode(random_bytes(6));
  InlinedHtml result;
  std::map<std::string_view, std::string> id_of_url;
  std::size_t copied = 0;
  for (const std::string_view url : picture_addresses(html)) {
    if (!id_of_url.contains(url)) {
      std::optional<InlineImage> image = decode_image(url);
      if (!image) continue;
      image->content_id = fmt::format("signature{}.{}.{}@plivet", result.images.size() + 1,
                                      extension_of(image->media_type), tag);
      id_of_url[url] = image->content_id;
      result.images.push_back(std::move(*image));
    }
    const auto start = static_cast<std::size_t>(url.data() - html.data());
    result.html += fmt::format("{}cid:{}", html.substr(copied, start - copied), id_of_url[url]);
    copied = start + url.size();
  }
  result.html += html.substr(copied);
  return result;
}

}  // namespace plivet::signature
