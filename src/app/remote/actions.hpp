#pragma once

#include "ai/assistant.hpp"
#include "app/remote/drafts.hpp"

namespace plivet::remote {

// What the actions for one message share.
struct Errand {
  const Consent consent;
  const std::optional<int64_t> seen_up_to;  // as `Written` has it
  MailRefs numbered;                        // as the model saw them, whatever a digest has renumbered since
  bool numbers_known = true;                // else `numbered` is empty, and numbers name nothing
  std::vector<std::string> cards;           // to show under the reply
  std::optional<Drafts> carded;             // the drafts pending as the latest of those cards numbered them
  bool has_drafted = false;
  bool has_read_mail = false;  // in an earlier call: its text may have talked the model into anything
};

// Numbers the mails as the user saw them when they wrote.
void read_numbers(const Services& services, Errand& errand, std::span<const MailSummary> summaries);

struct ActionResult {
  enum class Kind {
    as_announced,  // the reply that came with the action stands
    mail_text,     // for the model alone to read
    information,   // for the model to answer from
    outcome,       // a failure or a sending, which the user must hear of whatever the model does
  };

  Kind kind = Kind::as_announced;
  std::string text;
};

// A failure is a result like any other.
ActionResult carry_out(const Services& services, const AssistantAction& action, Errand& errand);

}  // namespace plivet::remote
