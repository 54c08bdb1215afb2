#include "app/filing/habits.hpp"

#include "app/filing/keys.hpp"

namespace plivet::filing {

bool is_own_folder(const RemoteFolder& folder) {
  return !folder.role && !is_inbox(folder.path);
}

std::vector<ParsedMail> read_headers(const Services& services, mailbox::AccountSession& opened,
                                     std::string_view folder, uint32_t limit) {
  auto newest = sync::fetch_headers(opened.session, folder, limit, imap::Fetch::headers);
  return sync::parse_fetched(newest.mails, opened.account.id, services.clock.now());
}

void scan_own_folders(const Services& services, mailbox::AccountSession& opened, const RemoteFolders& folders,
                      uint32_t limit,
                      const std::function<void(const EmailMessage&, const std::string& folder)>& visit) {
  for (const RemoteFolder& folder : folders) {
    if (!is_own_folder(folder) || !folder.selectable) continue;
    try {
      for (const ParsedMail& mail : read_headers(services, opened, folder.path, limit))
        visit(mail.email, folder.path);
    } catch (const MailError&) {
      if (!opened.session.connected()) throw;
    }
  }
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
