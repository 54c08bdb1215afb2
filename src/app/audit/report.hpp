#pragma once

#include "base/json.hpp"

namespace plivet::audit {

struct AuditMail {
  uint32_t uid = 0;
  std::string from;
  std::string subject;
};
PLIVET_RECORD(AuditMail, uid, from, subject)

// Inbox mails that belong in one folder.
struct AuditGroup {
  std::string path;
  std::string display;
  std::vector<AuditMail> mails;
};
PLIVET_RECORD(AuditGroup, path, display, mails)

// A folder's display path or a sender's key, with a number of mails.
using Counted = std::pair<std::string, uint64_t>;

// What could be tidied in one account.
struct AuditReport {
  std::string account;
  uint64_t folders = 0;
  std::vector<std::pair<std::string, std::string>> empty;  // path and display path
  std::vector<std::vector<Counted>> similar;
  std::vector<std::string> untidy_names;
  uint32_t inbox_total = 0;
  uint64_t inbox_scanned = 0;
  uint64_t duplicates = 0;
  std::vector<AuditGroup> already_filed;
  std::vector<AuditGroup> by_sender;
  std::vector<Counted> unsorted_senders;
};
PLIVET_RECORD(AuditReport, account, folders, empty, similar, untidy_names, inbox_total, inbox_scanned,
              duplicates, already_filed, by_sender, unsorted_senders)

std::string report_markdown(const AuditReport& report);

}  // namespace plivet::audit
