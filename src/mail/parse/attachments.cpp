#include "mail/parse/attachments.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/content/content.hpp"
#include "mail/parse/file_names.hpp"
#include "mail/parse/raw.hpp"
#include "mail/parse/tnef.hpp"

namespace plivet::parse {

namespace {

constexpr std::string_view never_listed_types[] = {"text/x-amp-html", "application/pgp-signature",
                                                   "application/pkcs7-signature",
                                                   "application/x-pkcs7-signature"};

// Whether the pictures that the body shows count among the files.
enum class Pictures { left_out, listed };

bool is_listed_attachment(const mime::Part& part, const content::CidReferences& references,
                          Pictures pictures) {
  const std::string type = content::part_mime_type(part);
  if (contains(never_listed_types, type)) return false;
  const std::optional<std::string> content_id = part.content_id();
  if (!content_id) return true;

  const bool marked = part.marked_as_attachment();
  if (type.starts_with("image/")) {
    if (part.content().size() > content::max_inline_image_bytes) return true;
    if ((!marked || part.related()) && references.includes(*content_id)) return pictures == Pictures::listed;
  }
  return marked || !part.related();
}

std::vector<mime::Part> listed_parts(const mime::Message& message, Pictures pictures = Pictures::left_out) {
  content::CidReferences references;
  if (std::ranges::any_of(message.attachments(),
                          [](const auto& part) { return part.content_id().has_value(); })) {
    // A plain-text part goes into the body escaped, where nothing in it names a picture.
    for (const mime::Part& part : message.html_body()) {
      if (part.kind() == mime::Part::Kind::html) references.add_from(part.text());
    }
  }
  return filtered(message.attachments(),
                  [&](const mime::Part& part) { return is_listed_attachment(part, references, pictures); });
}

std::string name_of(const mime::Part& part) {
  std::string name = clean_file_name(part.file_name().value_or(""));
  if (!name.empty()) return name;
  if (part.kind() != mime::Part::Kind::message) return file_name_for_type(content::part_mime_type(part));
  name = clean_file_name(part.embedded_subject().value_or(""));
  return (name.empty() ? "message" : name) + ".eml";
}

std::optional<std::vector<Attachment>> wrapped_files(const mime::Part& part) {
  return is_tnef(part) ? read_tnef(part.content()) : std::nullopt;
}

std::vector<Attachment> files_of(const std::vector<mime::Part>& parts) {
  std::vector<Attachment> attachments;
  for (const mime::Part& part : parts) {
    if (auto files = wrapped_files(part)) {
      append(attachments, std::move(*files));
    } else {
      attachments.push_back({.name = name_of(part),
                             .mime = content::part_mime_type(part),
                             .data = part.content(),
                             .charset = part.type_parameter("charset")});
    }
  }
  return attachments;
}

}  // namespace

std::vector<Attachment> list_attachments(std::string_view raw) {
  const std::optional<mime::Message> message = read_message(raw);
  return message ? list_attachments(*message) : std::vector<Attachment>();
}

std::vector<Attachment> list_attachments(const mime::Message& message) {
  return files_of(listed_parts(message));
}

std::vector<Attachment> list_files_to_pass_on(std::string_view raw) {
  const std::optional<mime::Message> message = read_message(raw);
  return message ? files_of(listed_parts(*message, Pictures::listed)) : std::vector<Attachment>();
}

std::vector<AttachmentInfo> describe_attachments(const std::vector<Attachment>& attachments) {
  uint32_t position = 0;
  return mapped(attachments, [&](const Attachment& attachment) {
    return AttachmentInfo{.part = position++,
                          .name = attachment.name,
                          .mime = attachment.mime,
                          .size = attachment.data.size(),
                          .runnable = content::is_dangerous_attachment(attachment.name)};
  });
}

bool has_attachments(const mime::Message& message) {
  return std::ranges::any_of(listed_parts(message), [](const mime::Part& part) {
    const auto files = wrapped_files(part);
    return !files || !files->empty();
  });
}

}  // namespace plivet::parse
