#pragma once

#include "app/filing/habits.hpp"

namespace plivet::filing {

// What one filing changed in the hints: for each sender it placed, the folder that the sender's hint named
// before, none for a sender it was the first to place.
struct RecentFiling {
  std::string folder;
  std::map<std::string, std::optional<std::string>, std::less<>> replaced;
  // The Message-IDs of the mails it moved, so that taking back other mail of these senders from the folder
  // leaves it standing. A filing written down before these were kept has none.
  std::optional<std::vector<std::string>> message_ids;
};
PLIVET_RECORD(RecentFiling, folder, replaced, (message_ids, omit_absent))

// A mail moved from the inbox or back, as its senders' hints know it.
struct FiledMail {
  std::string sender;  // the address
  std::optional<std::string> message_id;
};

// Where each sender's mail goes in one account.
struct Hints {
  std::optional<Instant> learned_at;
  FolderBySender by_sender;
  // Oldest first, the last filings, which an undo may still take back.
  std::vector<RecentFiling> recent_filings;
};
PLIVET_RECORD(Hints, learned_at, by_sender, (recent_filings, omit_absent))

// Empty when there are none or they cannot be read.
Hints load_hints(Store& store, std::string_view account_id);

// The user has just filed these mails in this folder.
void remember_filing(Store& store, std::string_view account_id, const std::vector<FiledMail>& mails,
                     const std::string& folder);

// The user has just taken these mails back from this folder to the inbox: the hints of their senders name
// again the folders they named before the filing that moved them there.
void forget_filing(Store& store, std::string_view account_id, const std::vector<FiledMail>& mails,
                   std::string_view folder);

// Adds the hints that the user's folders give, never replacing one whose folder the server still has. Runs
// once a week at most, and answers whether it ran.
bool learn_filing(const Services& services, std::string_view account_id);

}  // namespace plivet::filing
