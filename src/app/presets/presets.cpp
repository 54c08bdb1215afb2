#include "app/presets/presets.hpp"

#include "ai/preset.hpp"
#include "app/providers/lookup.hpp"
#include "app/store/accounts.hpp"
#include "app/store/folders.hpp"
#include "app/store/listing.hpp"
#include "app/store/presets.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/conditions.hpp"

namespace plivet::presets {
namespace {

constexpr uint32_t counted_mails = 500;

void count_matches(std::vector<PresetWithMatches>& presets, const MailRow& row) {
  rules::MailMatcher matcher(row.email, row.rule_category);
  for (auto& [preset, matches] : presets) {
    if (matcher.selects(preset)) ++matches;
  }
}

std::vector<std::string> sorted_folder_paths(Store& store) {
  auto paths = mapped(store::folder_paths(store), [](const auto& entry) { return entry.second; });
  std::ranges::sort(paths);
  return paths;
}

}  // namespace

std::vector<PresetWithMatches> list_presets(Store& store) {
  auto presets =
      mapped(store::list_presets(store), [](const Preset& preset) { return PresetWithMatches{preset}; });
  for (const AccountConfig& account : store::list_accounts(store)) {
    for (const MailRow& row : store::list_mail_rows(store, account.id, inbox_folder, counted_mails)) {
      count_matches(presets, row);
    }
  }
  return presets;
}

PresetDraft suggest_preset(const Services& services, std::string_view sentence,
                           const std::optional<std::string>& account_id, std::optional<uint32_t> uid,
                           std::string_view provider_id) {
  sentence = text::trim(sentence);
  if (sentence.empty()) fail("écris ou dicte ce que Plivet doit faire");

  std::optional<MailRow> example;
  if (account_id && uid) example = store::find_mail_row(services.store, *account_id, inbox_folder, *uid);
  std::vector<std::string> folder_paths = sorted_folder_paths(services.store);
  return ai::suggest_preset(*providers::resolve_provider(services, provider_id), sentence, folder_paths,
                            example ? &example->email : nullptr);
}

// A rule refused leaves no folder made for it.
Preset create_preset(Store& store, PresetDraft draft) {
  return store.transaction([&] {
    if (text::non_blank(draft.folder_path)) {
      // A folder's own name may hold a "/", which the path would otherwise take for two levels.
      const std::optional<std::string> known = store::folder_id_by_path(store, *draft.folder_path);
      draft.preset.folder_id = known ? *known : store::resolve_folder_path(store, *draft.folder_path).id;
    }
    return store::save_preset(store, std::move(draft.preset));
  });
}

}  // namespace plivet::presets
