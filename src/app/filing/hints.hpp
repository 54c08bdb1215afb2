#pragma once

#include "app/filing/habits.hpp"

namespace plivet::filing {

// Where each sender's mail goes in one account.
struct Hints {
  std::optional<Instant> learned_at;
  FolderBySender by_sender;
};
PLIVET_RECORD(Hints, learned_at, by_sender)

// Empty when there are none or they cannot be read.
Hints load_hints(Store& store, std::string_view account_id);

// The user has just filed mail of these addresses in this folder.
void remember_filing(Store& store, std::string_view account_id, const std::vector<std::string>& senders,
                     const std::string& folder);

// Adds the hints that the user's folders give, never replacing one. Runs once a week at most, and answers
// whether it ran.
bool learn_filing(const Services& services, std::string_view account_id);

}  // namespace plivet::filing
