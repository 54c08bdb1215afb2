#include "app/filing/keys.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/domains.hpp"
#include "mail/folders/remote_folders.hpp"

namespace plivet::filing {

std::string folder_display_path(const RemoteFolder& folder, const RemoteFolders& all) {
  const std::string path = folders::display_path(folder, all);
  return text::join(mapped(text::split(path, " / "), text::trim), " / ");
}

std::string fold_name(std::string_view name) {
  constexpr std::u32string_view accented = U"àâäçèéêëîïôöùûü";
  constexpr std::u32string_view plain = U"aaaceeeeiioouuu";

  std::string key;
  for (char32_t character : text::to_chars(text::lower(name))) {
    std::size_t accent = accented.find(character);
    if (accent != std::u32string_view::npos) character = plain[accent];
    if (text::is_alphanumeric(character)) text::append_char(key, character);
  }
  while (key.ends_with('s')) key.pop_back();
  return key;
}

std::string sender_key(std::string_view address) {
  std::string lowered = text::lower(address);
  auto halves = text::split_last(lowered, "@");
  if (!halves || rules::is_free_mail_domain(halves->second)) return lowered;
  return "@" + std::string(halves->second);
}

}  // namespace plivet::filing
