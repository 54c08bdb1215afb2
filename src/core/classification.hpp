#pragma once

#include "base/json.hpp"

namespace plivet {

PLIVET_ENUM(Category, spam, newsletter, notification, invoice, cold_outreach, quote_request, collaboration,
            customer_support, follow_up_reminder, conversation_follow_up, expected_reply, meeting,
            administrative, recruitment, press, internal, personal, other)

// Ordered from the lowest.
PLIVET_ENUM(Importance, low, normal, high, critical)

// A fact about a mail that needs no model to establish.
PLIVET_ENUM(Signal, authentication_failed, bulk_mail, no_reply_sender, known_contact, unknown_sender,
            from_self, reply_to_awaited, thread_continuation, already_answered, same_organisation,
            calendar_invite, has_attachments, auto_generated, impersonation, first_contact)

PLIVET_ENUM(ClassificationSource, rules, preset, local_model, llm)

// The four piles into which the mailbox is sorted.
PLIVET_ENUM(Bucket, answer, check, filed, spam)

PLIVET_ENUM(ActionType, none, quarantine, archive, move_to, flag, draft_reply)

struct SuggestedAction {
  ActionType type = ActionType::none;
  // The folder's name for `move_to`, the template's id for `draft_reply`, else empty.
  std::string target;

  bool operator==(const SuggestedAction&) const = default;
};

// The verdict on one mail.
struct Classification {
  Category category = Category::other;
  Importance importance = Importance::normal;
  float confidence = 0;  // from 0 to 1; one that is not finite would not read back
  std::vector<std::string> reasons;
  ClassificationSource source = ClassificationSource::rules;
  SuggestedAction action;

  bool operator==(const Classification&) const = default;
};
PLIVET_RECORD(Classification, category, importance, confidence, reasons, source, action)

}  // namespace plivet

// {"type":"flag"}, {"type":"move_to","folder":…} or {"type":"draft_reply","template_id":…}.
template <>
struct plivet::json::Codec<plivet::SuggestedAction> {
  static void write(Writer& writer, const SuggestedAction& action);
  static SuggestedAction read(Node node);
};
