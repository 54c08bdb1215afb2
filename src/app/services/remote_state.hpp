#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/tasks.hpp"
#include "base/time.hpp"

namespace plivet {

// A mail of an inbox. Its UID names it only for as long as the inbox keeps this UIDVALIDITY.
struct MailRef {
  std::string account_id;
  uint32_t uid = 0;
  uint32_t uid_validity = 0;

  auto operator<=>(const MailRef&) const = default;
};

// A reply as its card showed it. What leaves is the stored reply draft of the same mail.
struct RemoteDraft {
  MailRef mail;
  std::string to;
  std::string subject;
  std::string body;
  std::vector<std::string> cc;
  std::vector<std::string> bcc;
  std::vector<std::string> attachments;  // paths of local files

  bool operator==(const RemoteDraft&) const = default;
};

struct RemoteTurn {
  Instant at;
  bool from_user = false;
  std::string text;
};

// What the Telegram assistant remembers between two messages. The user names a draft or a mail by its
// position, from 1, in `drafts` or `numbered`.
struct RemoteState {
  Guarded<std::vector<RemoteDraft>> drafts;
  Guarded<std::vector<MailRef>> numbered;
  Guarded<std::vector<MailRef>> last_mentioned;  // what "range-le" means
  Guarded<std::vector<RemoteTurn>> history;      // oldest first
};

}  // namespace plivet
