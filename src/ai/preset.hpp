#pragma once

#include "ai/provider.hpp"
#include "core/email.hpp"
#include "core/preset.hpp"

// Turns a sentence of the user's into a sorting rule. The example is the mail that the user was looking at,
// or null. Both functions throw AiError.
namespace plivet::ai {

PresetDraft suggest_preset(const Provider& provider, std::string_view sentence,
                           const std::vector<std::string>& folder_paths, const EmailMessage* example);

// Reads a rule written in JSON by a model or an outside agent, dropping whatever cannot be used.
PresetDraft parse_preset_draft(std::string_view answer, std::string_view description,
                               const EmailMessage* example);

// The proposed name, cut short; without one, a name taken from the example.
std::string rule_name(std::string_view proposed, const EmailMessage* example);

}  // namespace plivet::ai
