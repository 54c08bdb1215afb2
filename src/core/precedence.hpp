#pragma once

#include <unordered_map>

#include "core/mail_row.hpp"
#include "core/preset.hpp"

namespace plivet::rules {

// Mail that was never sorted is filed once it is this old.
inline constexpr std::chrono::days old_age{30};

// Settles who has the last word on a listed mail: the user's choice for it, then the rule for its sender,
// then the first sorting rule that it meets, and only then the language model.
class Precedence {
 public:
  // The addresses are lower-cased, and the presets oldest first.
  Precedence(std::vector<std::string> own_addresses, const std::vector<SenderRule>& sender_rules,
             std::vector<Preset> presets, std::optional<std::string> important_folder_id, Instant now);

  // Completes a row that holds its mail, verdict and choice. `ai_label` is the local folder that the model
  // chose.
  void apply(MailRow& row, const std::optional<std::string>& ai_label) const;

 private:
  const Preset* preset_for(const EmailMessage& email, std::optional<Category> category) const;
  bool is_from_me(const EmailMessage& mail) const;

  std::vector<std::string> own_addresses_;
  std::unordered_map<std::string, Choice> by_sender_;
  std::vector<Preset> presets_;
  std::optional<std::string> important_folder_id_;
  Instant old_before_;
};

}  // namespace plivet::rules
