#pragma once

#include "app/services/services.hpp"
#include "app/sync/report.hpp"
#include "core/account.hpp"
#include "core/email.hpp"
#include "mail/imap/syntax.hpp"

namespace plivet::sync {

// How many sent mails tell sorting whom the user writes to and what was answered.
inline constexpr uint32_t sent_mails_consulted = 300;

struct FetchOutcome {
  std::vector<EmailMessage> sent;  // the newest, without their text
  Uids uids;                       // of the inbox mails just downloaded
  std::size_t deferred = 0;        // new mails left for the next passage
  // New mails that the server would not give, or gave in a form that could not be read, tried again by the
  // next passage, and the reason for the first.
  std::size_t passed_over = 0;
  std::optional<std::string> passed_over_error;
  std::optional<std::string> gmail_error;
  std::optional<std::string> older_error;
};

// The network part of a passage, over one connection: the sent mail, the new mail of the inbox, whole, and
// previews of its older mail.
FetchOutcome fetch_phase(const Services& services, const AccountConfig& account, uint32_t limit,
                         const OnProgress& on_progress);

}  // namespace plivet::sync
