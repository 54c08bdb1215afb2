#pragma once

#include "base/json.hpp"

namespace plivet {

// Where a mail lies on the server of the sending account.
struct ForwardOf {
  std::string folder;
  uint32_t uid = 0;

  bool operator==(const ForwardOf&) const = default;
};
PLIVET_RECORD(ForwardOf, folder, uid)

struct FileIn {
  std::string name;
  std::string data;  // Base64, not yet checked
};
PLIVET_RECORD(FileIn, name, data)

// A mail as the composer hands it over.
struct Compose {
  std::string account_id;
  std::string to;  // as typed, like `cc` and `bcc`
  std::string cc;
  std::string bcc;
  std::string subject;
  std::string body;
  std::vector<FileIn> files;
  std::vector<std::string> paths;  // local files to attach
  std::optional<ForwardOf> forward;
  std::optional<ForwardOf> draft;  // the earlier draft that this mail replaces
  std::optional<bool> signature;   // absent: as the account's settings say
  bool urgent = false;
  std::optional<ForwardOf> answers;  // the mail that this one answers, in whose thread it goes
};
PLIVET_RECORD(Compose, account_id, to, (cc, defaulted), (bcc, defaulted), subject, body, (files, defaulted),
              (paths, defaulted), forward, draft, signature, (urgent, defaulted), answers)

}  // namespace plivet
