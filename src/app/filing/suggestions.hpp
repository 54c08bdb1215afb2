#pragma once

#include "app/store/store.hpp"
#include "mail/imap/syntax.hpp"

namespace plivet::filing {

PLIVET_ENUM(SuggestionReason, sender, category)

struct FilingSuggestion {
  uint32_t uid = 0;
  std::optional<std::string> path;  // absent for a folder that is yet to be made
  std::string name;
  SuggestionReason reason = SuggestionReason::sender;
};
PLIVET_RECORD(FilingSuggestion, uid, path, name, reason)

// At most one server folder for each of these inbox mails, from what is stored alone.
std::vector<FilingSuggestion> suggest_filing(Store& store, std::string_view account_id, const Uids& uids);

}  // namespace plivet::filing
