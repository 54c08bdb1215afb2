#pragma once

#include "base/json.hpp"

namespace plivet {

// A send that has failed this often is given up: only the user can try it again.
inline constexpr int most_send_attempts = 5;

// A mail waiting to be sent later, as it is listed.
struct ScheduledItem {
  int64_t id = 0;
  std::string send_at;  // RFC 3339
  std::string account_id;
  std::string kind;  // "mail" or "reply"
  std::string recipients;
  std::string subject;
  std::string preview;
  std::optional<std::string> folder;  // with `uid`, the mail that a reply answers
  std::optional<uint32_t> uid;
  std::optional<std::string> error;  // of the last attempt
  bool given_up = false;             // no attempt is coming: the user sends it or cancels it
};
PLIVET_RECORD(ScheduledItem, id, send_at, account_id, kind, recipients, subject, preview, folder, uid, error,
              given_up)

}  // namespace plivet
