#include "app/filing/keys.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/domains.hpp"
#include "mail/folders/remote_folders.hpp"

namespace plivet::filing {

std::string folder_display_path(const RemoteFolder& folder, const RemoteFolders& all) {
  return text::join(mapped(folders::display_levels(folder, all), text::trim), " / ");
}

std::string fold_name(std::string_view name) {
  std::u32string key =
      text::to_chars(text::translate(text::lower_composed(name), U"àâäçèéêëîïôöùûü", U"aaaceeeeiioouuu"));
  std::erase_if(key, std::not_fn(text::is_alphanumeric));
  return std::string(text::trim_end_chars(text::from_chars(key), U"s"));
}

std::string sender_key(std::string_view address) {
  std::string lowered = text::lower(address);
  auto halves = text::split_last(lowered, "@");
  if (!halves || rules::is_free_mail_domain(halves->second)) return lowered;
  return "@" + std::string(halves->second);
}

}  // namespace plivet::filing
