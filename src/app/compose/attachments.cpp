#include "app/compose/attachments.hpp"

#include "base/encoding.hpp"
#include "base/files.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/parse/file_names.hpp"

namespace plivet::compose {
namespace {

Attachment load_file(const std::string& given, std::size_t counted) {
  const fs::path path(text::trim(given));
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  // The system would stop reading the path at a NUL, and open another file.
  if (error || given.find('\0') != given.npos) {
    fail("Fichier introuvable : {}. Donne un chemin complet sur l'ordinateur de l'utilisateur.", given);
  }
  if (!fs::is_regular_file(status)) fail("Ce n'est pas un fichier : {}.", given);

  const std::string unreadable = fmt::format("Lecture impossible de {}", given);
  check_attachment_total(counted + with_context(unreadable, [&] { return fs::file_size(path); }));
  const std::string name = attachment_name(given);
  // A file that has grown since counts as it is read, and no further than the limit.
  std::string bytes =
      with_context(unreadable, [&] { return read_file(path, max_attachment_bytes - counted + 1); });
  check_attachment_total(counted + bytes.size());
  return {.name = name, .mime = std::string(parse::type_for_file_name(name)), .data = std::move(bytes)};
}

}  // namespace

std::size_t total_bytes(const std::vector<Attachment>& attachments) {
  std::size_t total = 0;
  for (const Attachment& attachment : attachments) total += attachment.data.size();
  return total;
}

void check_attachment_total(std::uintmax_t bytes) {
  if (bytes > max_attachment_bytes) {
    fail("Les pièces jointes dépassent 18 Mo au total : la plupart des messageries les refuseraient.");
  }
}

std::vector<Attachment> load_attachment_files(const std::vector<std::string>& paths) {
  std::vector<Attachment> attachments;
  for (const std::string& path : paths) attachments.push_back(load_file(path, total_bytes(attachments)));
  return attachments;
}

std::vector<Attachment> decode_file_ins(const std::vector<FileIn>& files, std::size_t counted) {
  return mapped(files, [&](const FileIn& file) {
    std::optional<std::string> bytes = base64_decode(file.data);
    if (!bytes) fail("Pièce jointe illisible : {}", file.name);
    counted += bytes->size();
    check_attachment_total(counted);
    return Attachment{.name = file.name,
                      .mime = std::string(parse::type_for_file_name(file.name)),
                      .data = std::move(*bytes)};
  });
}

std::string attachment_name(std::string_view path) {
  path = text::trim(path);
  bool has_drive = path.size() >= 2 && text::is_ascii_letter(path[0]) && path[1] == ':';
  auto components =
      text::tokens(path.substr(has_drive ? 2 : 0), [](char32_t c) { return c == '/' || c == '\\'; });
  std::erase(components, ".");
  // A name that is not text could not be shown, nor written into the mail as it is.
  const bool named =
      !components.empty() && components.back() != ".." && text::is_valid_utf8(components.back());
  return std::string(named ? components.back() : parse::default_file_name);
}

}  // namespace plivet::compose
