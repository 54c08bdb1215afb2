#include "mail/parse/file_names.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::parse {

namespace {

struct AttachmentType {
  std::string_view extension;
  std::string_view mime;
};

// In both directions the first matching row counts.
constexpr AttachmentType attachment_types[] = {
    {"pdf", "application/pdf"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"ics", "text/calendar"},
    {"txt", "text/plain"},
    {"html", "text/html"},
    {"htm", "text/html"},
    {"csv", "text/csv"},
    {"zip", "application/zip"},
    {"eml", "message/rfc822"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"ics", "application/ics"},
};

}  // namespace

bool is_forbidden_in_file_name(char32_t character) {
  // The embeddings, overrides and isolates that reorder the text after them could show "….exe" as "….pdf".
  const bool turns_text =
      (character >= 0x202A && character <= 0x202E) || (character >= 0x2066 && character <= 0x2069);
  return text::is_control(character) || turns_text ||
         contains(std::u32string_view(U"<>:\"/\\|?*"), character);
}

std::string clean_file_name(std::string_view name) {
  std::u32string characters = text::to_chars(name.substr(name.find_last_of("/\\") + 1));
  std::erase_if(characters, text::is_control);
  std::ranges::replace_if(characters, is_forbidden_in_file_name, U'_');
  return std::string(text::trim(text::from_chars(characters)));
}

std::string file_name_for_type(std::string_view mime_type) {
  std::string name(default_file_name);
  if (const auto* type = find_by(attachment_types, &AttachmentType::mime, mime_type)) {
    name.append(".").append(type->extension);
  }
  return name;
}

std::string_view type_for_file_name(std::string_view name) {
  auto halves = text::split_last(name, ".");
  const auto* type =
      halves ? find_by(attachment_types, &AttachmentType::extension, text::lower(halves->second)) : nullptr;
  return type ? type->mime : "application/octet-stream";
}

}  // namespace plivet::parse
