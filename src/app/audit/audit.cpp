#include "app/audit/audit.hpp"

#include <set>

#include "app/filing/habits.hpp"
#include "app/filing/keys.hpp"
#include "app/mailbox/session.hpp"
#include "app/store/remote_folders.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/imap/operations.hpp"

namespace plivet::audit {
namespace {

constexpr uint32_t headers_per_folder = 150;
constexpr uint32_t inbox_headers = 1000;
constexpr std::size_t subject_chars = 90;
constexpr std::size_t most_unsorted_senders = 40;

// What lies in the user's own folders.
struct Filed {
  std::map<std::string, std::string> folder_by_message_id;
  filing::FolderBySender folder_by_sender;
};

using MailsByFolder = std::map<std::string, std::vector<AuditMail>>;

void review_folders(const RemoteFolders& all, AuditReport& report) {
  std::map<std::string, std::vector<Counted>> by_folded_name;
  for (const RemoteFolder& folder : filtered(all, filing::is_own_folder)) {
    const std::string display = filing::folder_display_path(folder, all);
    if (folder.selectable && folder.total == 0U && !find_by(all, &RemoteFolder::parent, folder.path)) {
      report.empty.emplace_back(folder.path, display);
    }
    if (folder.name != text::trim(folder.name)) {
      report.untidy_names.push_back(fmt::format("« {} » dans {}", folder.name, display));
    }
    by_folded_name[filing::fold_name(folder.name)].emplace_back(display, folder.total.value_or(0));
  }
  for (auto& [key, group] : by_folded_name) {
    if (!key.empty() && group.size() > 1) report.similar.push_back(std::move(group));
  }
}

Filed find_filed(const Services& services, mailbox::AccountSession& opened, const RemoteFolders& all) {
  Filed filed;
  filing::SenderTally tally;
  const RemoteFolders with_mail = filtered(all, [](const RemoteFolder& folder) { return folder.total > 0U; });
  auto count = [&](const EmailMessage& mail, const std::string& folder) {
    tally.add(mail, folder);
    if (mail.message_id) filed.folder_by_message_id.try_emplace(*mail.message_id, folder);
  };
  filing::scan_own_folders(services, opened, with_mail, headers_per_folder, count);
  filed.folder_by_sender = tally.evident_folders();
  return filed;
}

uint64_t count_duplicates(const std::vector<ParsedMail>& mails) {
  std::set<std::string> met;
  return std::ranges::count_if(mails, [&](const ParsedMail& mail) {
    return mail.email.message_id && !met.insert(*mail.email.message_id).second;
  });
}

std::vector<AuditGroup> to_groups(const MailsByFolder& by_folder, const RemoteFolders& all) {
  return mapped(by_folder, [&](const auto& entry) {
    const RemoteFolder* folder = find_by(all, &RemoteFolder::path, entry.first);
    return AuditGroup{entry.first, folder ? filing::folder_display_path(*folder, all) : entry.first,
                      entry.second};
  });
}

std::vector<Counted> most_frequent(const std::map<std::string, uint64_t>& counts) {
  std::vector<Counted> senders(counts.begin(), counts.end());
  std::ranges::stable_sort(senders, std::greater(), &Counted::second);
  keep_first(senders, most_unsorted_senders);
  return senders;
}

void review_inbox(const std::vector<ParsedMail>& inbox, const Filed& filed, const RemoteFolders& all,
                  AuditReport& report) {
  MailsByFolder already_filed;
  MailsByFolder by_sender;
  std::map<std::string, uint64_t> unsorted;
  for (const auto& [uid, seen, email] : inbox) {
    const AuditMail mail{uid, email.from.email, std::string(text::first_chars(email.subject, subject_chars))};
    const std::string sender = filing::sender_key(mail.from);
    if (email.message_id && filed.folder_by_message_id.contains(*email.message_id)) {
      already_filed[filed.folder_by_message_id.at(*email.message_id)].push_back(mail);
    } else if (filed.folder_by_sender.contains(sender) &&
               !text::equals_ignore_ascii_case(mail.from, report.account)) {
      by_sender[filed.folder_by_sender.at(sender)].push_back(mail);
    } else {
      ++unsorted[sender];
    }
  }

  const RemoteFolder* inbox_entry = folders::find_inbox(all);
  report.inbox_total = inbox_entry ? inbox_entry->total.value_or(0) : 0;
  report.inbox_scanned = inbox.size();
  report.duplicates = count_duplicates(inbox);
  report.already_filed = to_groups(already_filed, all);
  report.by_sender = to_groups(by_sender, all);
  report.unsorted_senders = most_frequent(unsorted);
}

}  // namespace

AuditReport audit_mailbox(const Services& services, std::string_view account_id) {
  mailbox::AccountSession opened = mailbox::open_account_session(services, account_id);
  const RemoteFolders all = imap::list_folders_with_status(opened.session, true);
  const Filed filed = find_filed(services, opened, all);
  const auto inbox = filing::read_headers(services, opened, inbox_folder, inbox_headers);
  opened.session.logout();

  AuditReport report{.account = opened.account.email, .folders = all.size()};
  review_folders(all, report);
  review_inbox(inbox, filed, all, report);
  store::save_listed_folders(services.store, account_id, all);
  return report;
}

}  // namespace plivet::audit
