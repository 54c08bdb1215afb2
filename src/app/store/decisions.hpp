#pragma once

#include "app/store/store.hpp"
#include "core/mail_row.hpp"
#include "core/preset.hpp"

// What the user decides by hand. It is kept apart from the verdicts, so that sorting again never erases it.
namespace plivet::store {

// For a mail of the inbox. The choice replaces the earlier one whole, and an empty one removes it.
void set_mail_choice(Store& store, std::string_view account_id, uint32_t uid, const Choice& choice);

// Likewise for all the mail of an address, in any case.
void set_sender_rule(Store& store, std::string_view sender, const Choice& choice);
// Oldest first.
std::vector<SenderRule> list_sender_rules(Store& store);

void mark_replied(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid);
// For a mail of the inbox.
void unmark_replied(Store& store, std::string_view account_id, uint32_t uid);

// Claims the answering of a mail for the reply `claim` until `expires_at`, across processes. Answers false,
// and claims nothing, while another claim on it has not expired at `now`.
bool claim_reply(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid,
                 std::string_view claim, Instant now, Instant expires_at);
// Lets go of the claim, unless it expired and another has been taken since.
void release_reply(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid,
                   std::string_view claim);

// The star is Plivet's own: unlike the flag, it never reaches the server. No folder means the inbox.
void set_star(Store& store, std::string_view account_id, const std::optional<std::string>& folder,
              uint32_t uid, bool starred);

}  // namespace plivet::store
