#pragma once

#include "app/services/services.hpp"
#include "core/preset.hpp"

namespace plivet {

struct PresetWithMatches {
  Preset preset;
  std::size_t matches = 0;  // among the recent and the unseen mails of every inbox
};
PLIVET_RECORD(PresetWithMatches, (preset, flatten), matches)

namespace presets {

std::vector<PresetWithMatches> list_presets(Store& store);

// Has the model draft a rule from the user's sentence, with that inbox mail as an example if one is named.
// Stores nothing.
PresetDraft suggest_preset(const Services& services, std::string_view sentence,
                           const std::optional<std::string>& account_id, std::optional<uint32_t> uid,
                           std::string_view provider_id);

// Saves the draft, creating the local folders that it names.
Preset create_preset(Store& store, PresetDraft draft);

}  // namespace presets
}  // namespace plivet
