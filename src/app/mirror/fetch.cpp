#include "app/mirror/fetch.hpp"

#include "base/lists.hpp"
#include "mail/imap/operations.hpp"

namespace plivet::sync {
namespace {

std::vector<FetchedMail> fetch_newest(ImapSession& session, uint32_t exists, uint32_t limit,
                                      imap::Fetch what) {
  std::vector<FetchedMail> mails;
  if (exists == 0 || limit == 0) return mails;
  session.fetch({exists - std::min(exists, limit) + 1, exists}, what,
                [&](FetchedMail mail) { mails.push_back(std::move(mail)); });
  return mails;
}

}  // namespace

// Without counts: a STATUS for every folder would cost each passage and each send a round trip per folder.
std::optional<std::string> find_sent_folder(ImapSession& session) {
  RemoteFolders folders = imap::list_folders_with_status(session, false);
  // A folder that cannot be opened, such as the parent that a server lists for its subfolders, holds no mail:
  // taken for the Sent folder, it would fail every passage.
  const RemoteFolder* sent = find_first(folders, [](const RemoteFolder& folder) {
    return folder.role == FolderRole::sent && folder.selectable;
  });
  return sent ? std::optional(sent->path) : std::nullopt;
}

std::vector<SeenState> fetch_flags(ImapSession& session, uint32_t exists, uint32_t limit) {
  return mapped(fetch_newest(session, exists, limit, imap::Fetch::flags), [](const FetchedMail& mail) {
    return SeenState{mail.uid, mail.seen};
  });
}

NewestMails fetch_headers(ImapSession& session, std::string_view folder, uint32_t limit, imap::Fetch what) {
  const imap::OpenedFolder opened = session.examine(folder);
  std::vector<FetchedMail> mails = fetch_newest(session, opened.exists.value_or(0), limit, what);
  std::ranges::stable_sort(mails, std::greater(), &FetchedMail::uid);
  return {std::move(mails), opened.exists, opened.uid_validity};
}

std::vector<ParsedMail> parse_fetched(const std::vector<FetchedMail>& mails, std::string_view account_id,
                                      Instant now, decltype(&parse::parse_message) parse_one) {
  std::vector<ParsedMail> parsed;
  for (const FetchedMail& mail : mails) {
    if (auto email = parse_one(mail.raw, account_id, std::to_string(mail.uid), now, mail.cut)) {
      parsed.push_back({mail.uid, mail.seen, std::move(*email)});
    }
  }
  return parsed;
}

std::vector<std::string> message_ids_of(const std::vector<ParsedMail>& mails) {
  std::vector<std::string> ids;
  for (const ParsedMail& mail : mails) {
    if (mail.email.message_id) ids.push_back(*mail.email.message_id);
  }
  return ids;
}

}  // namespace plivet::sync
