#pragma once

#include "ai/provider.hpp"
#include "ai/verdicts.hpp"

// Asks the model to sort mail. One call is one request, and a failure throws AiError.
namespace plivet::ai {

struct MailToSort {
  const EmailMessage& email;
  const std::vector<Signal>& signals;
};

struct SortedMail {
  Classification classification;
  Verdict verdict;  // for its summary, its `needs_reply` and its model
};

// One slot for each mail, empty where the model left it out. The presets may include lessons.
std::vector<std::optional<SortedMail>> classify_batch(const Provider& provider,
                                                      const std::vector<Preset>& presets,
                                                      const std::vector<MailToSort>& mails);

// Shows the model more of the body than a batch does, and none of the user's presets.
SortedMail classify_one(const Provider& provider, const MailToSort& mail);

}  // namespace plivet::ai
