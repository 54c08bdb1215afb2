#include "app/reader/body_html.hpp"

#include <fmt/core.h>

#include <unordered_map>

#include "app/reader/data_urls.hpp"
#include "base/text.hpp"
#include "mail/content/content.hpp"

namespace plivet::images {
namespace {

// Nothing for what is no picture, or too large a one.
std::optional<std::string> embeddable_picture(const mime::Part& part) {
  const std::string type = content::part_mime_type(part);
  if (!type.starts_with("image/")) return std::nullopt;
  const std::string bytes = part.content();
  if (bytes.size() > content::max_inline_image_bytes) return std::nullopt;
  return data_url(type, bytes);
}

struct CidPicture {
  std::string data_url;
  bool used = false;
};

std::unordered_map<std::string, CidPicture> pictures_by_content_id(const mime::Message& message) {
  std::unordered_map<std::string, CidPicture> pictures;
  for (const mime::Part& part : message.parts()) {
    const std::optional<std::string> content_id = part.content_id();
    if (auto picture = content_id ? embeddable_picture(part) : std::nullopt) {
      pictures[content::normalize_content_id(*content_id)] = {std::move(*picture)};
    }
  }
  return pictures;
}

}  // namespace

std::string build_body_html(const mime::Message& message) {
  std::string body;
  content::CidReferences references;
  for (const mime::Part& part : message.html_body()) {
    if (part.kind() == mime::Part::Kind::html) {
      const std::string html = part.text();
      references.add_from(html);
      body += html;
    } else if (part.kind() == mime::Part::Kind::text) {
      body += fmt::format(R"(<pre style="white-space:pre-wrap;font:inherit">{}</pre>)",
                          text::escape_html(part.text()));
    } else if (references.includes(part.content_id().value_or(""))) {
      continue;
    } else if (auto picture = embeddable_picture(part)) {
      body += fmt::format(R"(<p><img src="{}" style="max-width:100%"></p>)", *picture);
    }
  }
  return body;
}

std::string inline_cid_images(std::string_view html, const mime::Message& message) {
  auto pictures = pictures_by_content_id(message);
  // The mail's own size bounds the first use of each picture, so only repeats are charged.
  EmbeddingBudget repeats;
  Splicer splicer(html);
  for (const content::CidReference& reference : content::find_cid_references(html)) {
    const auto found = pictures.find(reference.key);
    if (found == pictures.end()) continue;
    CidPicture& picture = found->second;
    if (!std::exchange(picture.used, true) || repeats.take(picture.data_url)) {
      splicer.replace(reference.address, picture.data_url);
    }
  }
  return splicer.finish();
}

}  // namespace plivet::images
