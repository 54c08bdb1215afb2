#include "app/filing/habits.hpp"

#include "app/filing/keys.hpp"

namespace plivet::filing {

bool is_own_folder(const RemoteFolder& folder) {
  return !folder.role && !is_inbox(folder.path);
}

std::vector<ParsedMail> read_headers(const Services& services, ImapSession& session,
                                     std::string_view account_id, std::string_view folder, uint32_t limit) {
  auto newest = sync::fetch_headers(session, folder, limit, imap::Fetch::headers);
  return sync::parse_fetched(newest.mails, account_id, services.clock.now());
}

void SenderTally::add(const EmailMessage& mail, const std::string& folder) {
  ++counts_[sender_key(mail.from.email)][folder];
}

FolderBySender SenderTally::evident_folders() const {
  FolderBySender evident;
  for (const auto& [sender, by_folder] : counts_) {
    uint64_t total = 0;
    for (const auto& [folder, count] : by_folder) total += count;
    for (const auto& [folder, count] : by_folder) {
      if (count >= 2 && 10 * count >= 7 * total) evident[sender] = folder;
    }
  }
  return evident;
}

}  // namespace plivet::filing
