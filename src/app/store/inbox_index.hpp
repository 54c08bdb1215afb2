#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/subscription.hpp"
#include "core/classification.hpp"

namespace plivet {

class Store;

struct InboxKey {
  uint32_t uid = 0;
  int64_t date = 0;  // Unix seconds
};

// Where a mail stands once the user's decisions are applied.
struct Placement {
  InboxKey key;
  Bucket bucket = Bucket::check;
  std::optional<Importance> importance;
  std::optional<std::string> folder_id;
};

// Answers questions about a whole inbox, newest mail first, without reading every mail again for each. It
// learns only what it is asked for, checks at each call that the database has not changed, and forgets
// everything once the questions stop. Not for use inside a transaction.
class InboxIndex {
 public:
  explicit InboxIndex(Store& store);
  ~InboxIndex();

  std::vector<InboxKey> keys(const std::string& account_id);
  std::shared_ptr<const std::vector<Placement>> placements(const std::string& account_id);
  // The mails whose sender, subject and text hold every word between them, whatever its case and accents.
  std::vector<InboxKey> search(const std::string& account_id, std::string_view query);

 private:
  struct Inbox;
  Inbox& current(const std::string& account_id);
  void forget_unless_in_use();

  Store& store_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Inbox>> inboxes_;
  Subscription forgetting_;
};

}  // namespace plivet
