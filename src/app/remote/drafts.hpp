#pragma once

#include "app/remote/intent.hpp"
#include "app/remote/numbering.hpp"

// The replies that wait for the user's "envoie". Each is also an ordinary reply draft in the store, which the
// user may edit or send in the window.
namespace plivet::remote {

using Drafts = std::vector<RemoteDraft>;

// The model reads mail, and mail can talk it into anything. So what may be sent is settled before it is
// asked: by the user's own words, and by the drafts that they had before them when they wrote.
struct Consent {
  RemoteIntent intent;
  Drafts shown;
  // Others than those pending may have been before them, so that their numbers may mean those.
  bool other_drafts_in_view = false;
  // Whether their words alone say which drafts: every one, as « envoie » does and « envoie la réponse à Paul
  // » does not, or those they number, as « envoie la 1 » does and « envoie la réponse au 3 » does not.
  bool plain_request = false;
};

// The mails that these numbers name; without numbers, the twelve most important that await an answer.
MailRefs mails_to_answer(Store& store, const MailRefs& numbered, const assistant::Numbers& numbers);

// Unless there is an instruction, a draft that the user wrote or edited is taken as it is. A mail that fails
// is logged and left out. Answers the new drafts, which are not pending yet.
Drafts draft_replies(const Services& services, const MailRefs& mails,
                     const std::optional<std::string>& instruction);

// They replace the pending drafts, and their mails are named as `name_mails` has it.
void make_pending(const Services& services, const Drafts& drafts, std::optional<int64_t> seen_up_to);

// What the user reads before saying "envoie": each text, all who would receive it, and its files.
std::string draft_cards(const Drafts& drafts);

// Rewrites a pending draft and answers its new card, or nothing when no draft has this number.
std::optional<std::string> revise_draft(const Services& services, std::size_t number,
                                        const std::string& instruction, std::optional<int64_t> seen_up_to);

// The stored drafts stay.
void cancel_drafts(const Services& services);
void drop_pending_drafts(const Services& services, const MailRefs& mails);

// The user names a draft by the number that its card showed. When drafts have left from before others, those
// that are still pending have moved up: answers their cards again, with the numbers that now hold.
std::optional<std::string> renumbered_cards(const Drafts& before, const Drafts& after);

struct NumberedDraft {
  std::size_t number = 0;
  RemoteDraft draft;
};

// Without numbers, all of them.
std::vector<NumberedDraft> select_drafts(const Drafts& drafts, const assistant::Numbers& numbers);

// The selected drafts whose text, copies or files have changed in the store since their card was shown, in
// the window or by an agent, with their new form, which replaces them among the pending drafts.
std::vector<NumberedDraft> renew_changed_drafts(const Services& services,
                                                const std::vector<NumberedDraft>& selected);
// Shows them again, with what the user must write to send them.
std::string renewed_cards(const std::vector<NumberedDraft>& renewed);

// Sends each as its card showed it, provided the store still holds just that. Sent or failed, none is pending
// afterwards. Answers the report.
std::string send_drafts(const Services& services, const std::vector<NumberedDraft>& selected);

}  // namespace plivet::remote
