#pragma once

#include <map>

#include "app/mailbox/session.hpp"
#include "app/mirror/fetch.hpp"
#include "app/services/services.hpp"

// What the user's own folders on the server tell of how they file their mail.
namespace plivet::filing {

// A folder that the user made, rather than the inbox or one with a role.
bool is_own_folder(const RemoteFolder& folder);

// The headers of a folder's newest mails, newest first.
std::vector<ParsedMail> read_headers(const Services& services, mailbox::AccountSession& opened,
                                     std::string_view folder, uint32_t limit);

// Shows the newest headers of each of the user's own folders among these. A folder that the server refuses is
// passed over, but a lost connection fails the scan: half a count would tell of the wrong folders.
void scan_own_folders(const Services& services, mailbox::AccountSession& opened, const RemoteFolders& folders,
                      uint32_t limit,
                      const std::function<void(const EmailMessage&, const std::string& folder)>& visit);

// Server folder paths by sender key.
using FolderBySender = std::map<std::string, std::string, std::less<>>;

// Counts where each sender's mail lies.
class SenderTally {
 public:
  void add(const EmailMessage& mail, const std::string& folder);
  // The senders who have an evident folder: one that holds two or more of their mails, and 70 % of them.
  FolderBySender evident_folders() const;

 private:
  std::map<std::string, std::map<std::string, uint64_t>> counts_;
};

}  // namespace plivet::filing
