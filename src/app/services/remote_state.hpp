#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/record.hpp"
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
PLIVET_RECORD(MailRef, account_id, uid, uid_validity)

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

// The numbers that a message of the chat showed, with those given since to mails that it did not show.
struct Numbering {
  // The id of that message: 0 for numbers in use from the start, nothing when Telegram did not give it.
  std::optional<int64_t> shown_in = 0;
  std::vector<MailRef> mails;

  bool operator==(const Numbering&) const = default;
};
PLIVET_RECORD(Numbering, shown_in, mails)

// The mails that « range-le » means once a message of the chat has named them, kept by that message as the
// numbers are.
using Naming = Numbering;

struct RemoteTurn {
  Instant at;
  bool from_user = false;
  std::string text;
};

// What the Telegram assistant remembers between two messages. The user names a draft or a mail by its
// position, from 1, in `drafts` or in the mails of a numbering.
struct RemoteState {
  Guarded<std::vector<RemoteDraft>> drafts;
  // The latest last. A message written before the latest reached the chat goes by the one before. Empty
  // until they are read back from the store, which they outlive.
  Guarded<std::vector<Numbering>> numberings;
  // The latest last, read and kept as `numberings` are.
  Guarded<std::vector<Naming>> namings;
  Guarded<std::vector<RemoteTurn>> history;  // oldest first
};

}  // namespace plivet
