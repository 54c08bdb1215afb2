#include "app/reader/saving.hpp"

#include "app/reader/raw_message.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/parse/file_names.hpp"

namespace plivet::reader {
namespace {

constexpr std::size_t max_name_chars = 150;
// File systems take 255, and a number may have to be added.
constexpr std::size_t max_name_bytes = 240;

constexpr std::string_view openable_extensions[] = {
    ".pdf",  ".txt",  ".csv", ".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp",  ".heic",
    ".tif",  ".tiff", ".mp3", ".wav", ".m4a", ".ogg",  ".mp4", ".mov",  ".webm", ".docx",
    ".xlsx", ".pptx", ".odt", ".ods", ".odp", ".ics",  ".eml", ".zip"};

struct FileName {
  std::string stem;
  std::string extension;  // with its dot

  std::string numbered(uint64_t number) const {
    return number == 1 ? stem + extension : fmt::format("{} ({}){}", stem, number, extension);
  }
};

// The file may be copied to Windows, where these name devices whatever their extension.
bool is_device_name(std::string_view name) {
  constexpr std::string_view devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  const std::string word = text::ascii_upper(name.substr(0, name.find('.')));
  const bool is_port = word.size() == 4 && (word.starts_with("COM") || word.starts_with("LPT")) &&
                       text::is_ascii_digit(word[3]);
  return is_port || contains(devices, word);
}

// Windows drops the dots and spaces that end a name, and a dot that begins one hides the file elsewhere. They
// may alternate, as in ". .pdf".
std::string_view without_dots_and_spaces_around(std::string_view name) {
  std::string_view trimmed = text::trim(name);
  while (trimmed.starts_with('.') || trimmed.ends_with('.'))
    trimmed = text::trim(text::trim_chars(trimmed, U"."));
  return trimmed;
}

std::string portable_name(std::string_view name) {
  std::u32string characters = text::to_chars(name);
  std::ranges::replace_if(characters, parse::is_forbidden_in_file_name, U'_');
  const std::string trimmed(without_dots_and_spaces_around(text::from_chars(characters)));
  if (trimmed.empty()) return std::string(parse::default_file_name);
  return is_device_name(trimmed) ? fmt::format("{} {}", parse::default_file_name, trimmed) : trimmed;
}

std::string cut_to_fit(std::string_view piece, std::string_view beside) {
  return std::string(text::first_bytes(text::first_chars(piece, max_name_chars - text::char_count(beside)),
                                       max_name_bytes - beside.size()));
}

// The stem is cut first: cutting the end off could turn "….exe.pdf" into "….exe".
FileName shortened(const fs::path& name) {
  const std::string stem = name.stem();
  const std::string extension = cut_to_fit(name.extension().native(), text::first_chars(stem, 1));
  return {cut_to_fit(stem, extension), extension};
}

bool is_openable(const fs::path& file) {
  return contains(openable_extensions, text::ascii_lower(file.extension().native()));
}

}  // namespace

fs::path save_attachment_file(const fs::path& folder, const Attachment& attachment) {
  with_context("dossier inaccessible", [&] { make_folders(folder); });

  const FileName name = shortened(portable_name(attachment.name));
  return with_context("enregistrement impossible", [&] {
    uint64_t number = 1;
    while (!create_new_file(folder / name.numbered(number), attachment.data)) ++number;
    fs::path file = folder / name.numbered(number);
    mark_as_downloaded(file);
    return file;
  });
}

fs::path downloads_folder(const Services& services) {
  return value_or_fail(services.platform.folders.downloads,
                       "dossier Téléchargements introuvable : le système n'en indique aucun");
}

std::string save_attachment(const Services& services, std::string_view account_id, std::string_view folder,
                            uint32_t uid, uint32_t part, bool open) {
  const auto attachments = parse::list_attachments(*load_raw_message(services, account_id, folder, uid));
  if (part >= attachments.size()) fail("pièce jointe introuvable dans ce mail");

  const fs::path file = save_attachment_file(downloads_folder(services), attachments[part]);
  best_effort("[plivet] pièce jointe enregistrée, mais pas ouverte", [&] {
    platform::Opener& opener = services.platform.opener;
    if (open && is_openable(file)) {
      opener.open_file(file);
    } else {
      opener.reveal_file(file);
    }
  });
  return text::to_valid_utf8(file.native());
}

}  // namespace plivet::reader
