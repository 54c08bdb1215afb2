#pragma once

#include "ai/error.hpp"
#include "core/email.hpp"
#include "core/preset.hpp"

namespace plivet {

// The model's opinion of one mail, checked and normalised.
struct Verdict {
  Category category = Category::other;
  Importance importance = Importance::normal;
  float confidence = 0;
  std::vector<std::string> reasons;
  bool needs_reply = false;
  std::string summary;
  std::string model;
};
PLIVET_RECORD(Verdict, category, importance, confidence, reasons, needs_reply, summary, model)

// Both readers rescue what they can from an answer that is not valid JSON, and throw AiError only when there
// is nothing to rescue. They leave `model` empty.
namespace ai {

Verdict read_verdict(std::string_view answer);
// One slot for each mail of the batch, empty where the model left the mail out.
std::vector<std::optional<Verdict>> read_verdicts(std::string_view answer, std::size_t mail_count);

// The presets that match may change the importance and the action; the last one wins.
Classification to_classification(const Verdict& verdict, const EmailMessage& email,
                                 const std::vector<Preset>& presets);

}  // namespace ai
}  // namespace plivet
