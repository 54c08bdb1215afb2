#include "app/tools/server_mail_tools.hpp"

#include "app/filing/bins.hpp"
#include "app/mailbox/listings.hpp"
#include "app/mailbox/marks.hpp"
#include "app/mailbox/moves.hpp"
#include "app/mailbox/search.hpp"
#include "app/reader/raw_message.hpp"
#include "app/reader/saving.hpp"
#include "app/store/folders.hpp"
#include "app/store/listing.hpp"
#include "app/store/remote_folders.hpp"
#include "app/tools/answers.hpp"
#include "app/tools/lookups.hpp"
#include "app/tools/tool.hpp"
#include "base/clock.hpp"
#include "base/lists.hpp"
#include "mail/parse/message.hpp"

namespace plivet::tools {
namespace {

// Adds what sorting says of the mails that Plivet has in this account's inbox.
std::vector<MailItem> with_verdicts(Store& store, std::string_view account_id, std::vector<MailItem> mails) {
  const auto rows = store::find_mail_rows(store, account_id, inbox_folder, mapped(mails, &MailItem::uid),
                                          store::Unreadable::left_out);
  const FolderPaths folder_paths = store::folder_paths(store);
  for (MailItem& mail : mails) {
    const MailRow* row = is_inbox(mail.folder) ? find_by(rows, &MailRow::uid, mail.uid) : nullptr;
    if (!row) continue;
    const bool seen = mail.seen.value_or(row->seen);
    mail = inbox_item(*row, folder_paths);
    mail.seen = seen;
  }
  return mails;
}

std::vector<mailbox::SearchResult> run_search(const Services& services, const std::string& account_id,
                                              const SearchServer& arguments) {
  const std::string query = require_text("query", arguments.query);
  const uint32_t limit = page_size(arguments.limit);
  if (!text::non_blank(arguments.folder))
    return mailbox::search_whole_account(services, account_id, query, limit);
  const std::string path = named_server_folder(services, account_id, "folder", *arguments.folder).path;
  return {mailbox::search_server_messages(services, account_id, path, query, limit)};
}

std::string fetch_whole(const Services& services, const ServerFolder& folder, Positive uid) {
  return reader::fetch_raw_message(services, folder.account_id, folder.path, uid.value);
}

// `pick` answers which mails of the first folder are to go.
std::string move_on_server(const Services& services, const ServerMove& move,
                           const std::function<Uids(const ServerFolder&)>& pick) {
  if (!move.user_approved.given) {
    throw Unstarted(
        "Montre d'abord à l'utilisateur ce qui va être déplacé et demande-lui son accord, puis rappelle cet "
        "outil avec user_approved = true.");
  }
  const std::string account_id = named_account(services.store, move.account_id).id;
  const ServerFolder from = named_server_folder(services, account_id, "from", move.from);
  const ServerFolder to = named_server_folder(services, account_id, "to", move.to);
  if (to.path == from.path) refuse_argument("to", "c'est le dossier de départ");
  const uint32_t moved = filing::move_between_folders(services, account_id, from.path, pick(from), to.path);
  return fmt::format("{} mail(s) déplacé(s) de « {} » vers « {} ».", moved, from.display, to.display);
}

}  // namespace

std::string search_server(const Services& services, const SearchServer& arguments) {
  const std::string account_id = named_account(services.store, arguments.account_id).id;
  std::vector<MailItem> hits;
  for (const mailbox::SearchResult& found : run_search(services, account_id, arguments)) {
    for (const MailRow& row : found.rows)
      hits.push_back(server_item(found.folder, row.uid, row.seen, row.email));
  }
  const std::size_t total = hits.size();
  std::ranges::stable_sort(hits, std::greater(), &MailItem::date);
  keep_first(hits, page_size(arguments.limit));
  return mail_listing(with_verdicts(services.store, account_id, std::move(hits)), total,
                      arguments.response_format);
}

std::string list_server_messages(const Services& services, const ListServerMessages& arguments) {
  const ServerFolder folder = named_server_folder(services, arguments.place);
  const auto mails = mapped(
      mailbox::list_server_messages(services, folder.account_id, folder.path, page_size(arguments.limit)),
      [&](const ParsedMail& mail) { return server_item(folder.path, mail.uid, mail.seen, mail.email); });

  // The listing has just brought the cached count up to date.
  const RemoteFolders cached = store::load_remote_folders(services.store, folder.account_id);
  const RemoteFolder* counted = find_by(cached, &RemoteFolder::path, folder.path);
  return mail_listing(with_verdicts(services.store, folder.account_id, mails),
                      counted && counted->total ? *counted->total : mails.size(), arguments.response_format);
}

std::string read_server_message(const Services& services, const ReadServerMessage& arguments) {
  const ServerFolder folder = named_server_folder(services, arguments.place);
  const uint32_t uid = arguments.uid.value;
  const std::string raw = fetch_whole(services, folder, arguments.uid);
  const EmailMessage mail =
      value_or_fail(parse::parse_message(raw, folder.account_id, std::to_string(uid), services.clock.now()),
                    "mail illisible");
  const auto items =
      with_verdicts(services.store, folder.account_id, {server_item(folder.path, uid, std::nullopt, mail)});
  return whole_mail(items.front(), mail, parse::describe_attachments(parse::list_attachments(raw)),
                    arguments.response_format);
}

std::string save_attachment(const Services& services, const SaveAttachment& arguments) {
  const ServerFolder folder = named_server_folder(services, arguments.place);
  const auto attachments =
      parse::list_attachments(before_starting([&] { return fetch_whole(services, folder, arguments.uid); }));
  if (arguments.part >= attachments.size()) {
    refuse_argument("part",
                    fmt::format("ce mail a {} pièce(s) jointe(s), numérotées depuis 0", attachments.size()));
  }
  const fs::path file =
      reader::save_attachment_file(reader::downloads_folder(services), attachments[arguments.part]);
  return fmt::format("Pièce jointe enregistrée : {}", text::to_valid_utf8(file.native()));
}

std::string mark_read(const Services& services, const MarkRead& arguments) {
  const ServerFolder folder = named_server_folder(services, arguments.place);
  const Uids uids = named_server_mails(services, folder, "uids", arguments.uids);
  mailbox::mark_seen_many(services, folder.account_id, folder.path, uids, arguments.read);
  return fmt::format("{} mail(s) marqué(s) comme {}.", uids.size(), arguments.read ? "lu(s)" : "non lu(s)");
}

std::string move_server_folder_contents(const Services& services, const ServerMove& arguments) {
  return move_on_server(services, arguments, [&](const ServerFolder& from) {
    return before_starting([&] { return mailbox::server_uids(services, from.account_id, from.path); });
  });
}

std::string move_server_messages(const Services& services, const MoveServerMessages& arguments) {
  return move_on_server(services, arguments.move, [&](const ServerFolder& from) {
    return named_server_mails(services, from, "uids", arguments.uids);
  });
}

}  // namespace plivet::tools
