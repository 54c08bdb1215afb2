#pragma once

#include "core/classification.hpp"

namespace plivet {

PLIVET_ENUM(ConditionType, from_address, from_domain, subject_contains, body_contains, account, category)

struct Condition {
  ConditionType type = ConditionType::from_address;
  std::string value;  // for `category`, the id of a Category

  bool operator==(const Condition&) const = default;
};

// How boldly a rule may act.
PLIVET_ENUM(Safety, observation, cautious, balanced, bold)

// One of the user's sorting rules: a mail that meets every condition gets its effects.
struct Preset {
  std::string id;
  std::string name;
  bool enabled = true;
  std::string description;
  std::vector<Condition> conditions;
  std::string instructions;  // for the language model
  std::optional<Importance> importance;
  std::optional<SuggestedAction> action;
  Safety safety = Safety::observation;
  std::optional<Bucket> bucket;
  std::optional<Category> category;
  std::optional<std::string> folder_id;

  bool operator==(const Preset&) const = default;
};
PLIVET_RECORD(Preset, id, name, enabled, (description, defaulted), (conditions, defaulted),
              (instructions, defaulted), importance, action, (safety, defaulted), (bucket, defaulted),
              (category, defaulted), (folder_id, defaulted))

// A rule that the language model proposes.
struct PresetDraft {
  Preset preset;
  std::optional<std::string> folder_path;  // of a local folder, to find or create
  std::string summary;
};
PLIVET_RECORD(PresetDraft, preset, folder_path, summary)

// The user's decision for all the mail of one address.
struct SenderRule {
  std::string sender;
  std::optional<Bucket> bucket;
  std::optional<Category> category;
  std::optional<std::string> folder_id;

  bool operator==(const SenderRule&) const = default;
};
PLIVET_RECORD(SenderRule, sender, bucket, category, folder_id)

}  // namespace plivet

// {"type":…,"value":…}
template <>
struct plivet::json::Codec<plivet::Condition> {
  static void write(Writer& writer, const Condition& condition);
  static Condition read(Node node);
};
