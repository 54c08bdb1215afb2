#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "base/tasks.hpp"

namespace plivet {

// The raw mails fetched last, so that showing a mail's images or saving its files downloads nothing again.
class MessageCache {
 public:
  struct Key {
    std::string account_id;
    std::string folder;
    uint32_t uid = 0;
    // Of the folder, as last stored by any process: once it changes, the UID names another mail.
    uint32_t uid_validity = 0;
    bool operator==(const Key&) const = default;
  };
  using Raw = std::shared_ptr<const std::string>;

  // Null when the mail is not there. Reading does not prolong its stay.
  Raw find(const Key& key);
  void insert(Key key, Raw raw);
  // The same address added again may be on a server that numbers its folders alike.
  void forget_account(std::string_view account_id);

 private:
  struct Entry {
    Key key;
    Raw raw;
  };
  Guarded<std::deque<Entry>> newest_first_;
};

}  // namespace plivet
