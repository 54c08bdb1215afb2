#pragma once

#include "core/preset.hpp"
#include "core/signals.hpp"

namespace plivet {

struct Presort {
  std::optional<Classification> decision;  // absent when the mail is left to the language model
  std::vector<Signal> signals;
  std::vector<std::string> matched_presets;  // their ids
};
PLIVET_RECORD(Presort, decision, signals, matched_presets)

namespace rules {

// The first look at a received mail: its signals, and its verdict where a fixed rule clearly applies.
Presort presort(const EmailMessage& email, const ClassifyContext& context,
                const std::vector<Preset>& presets);

}  // namespace rules
}  // namespace plivet
