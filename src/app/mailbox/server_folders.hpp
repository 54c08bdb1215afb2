#pragma once

#include "app/services/services.hpp"
#include "app/store/mail_cache.hpp"
#include "core/remote_folder.hpp"
#include "mail/imap/session.hpp"

// The account's folders on the server. Whatever answers a list has read it afresh, with its counts, and has
// cached it; after a failure the cache is as it was. A change made on the server is answered with its list
// even when the store cannot keep it.
namespace plivet::mailbox {

RemoteFolders fetch_server_folders(const Services& services, std::string_view account_id);
// Lists again the folders of each account that a process stopped while renaming one of them.
void finish_interrupted_renames(const Services& services);

// Mail goes into the folder of a role, or is read from it: a parent that the server lists for its subfolders
// cannot be opened, and another folder of the role may follow it.
const RemoteFolder* openable_with_role(const RemoteFolders& folders, FolderRole role);

// The first that can be opened, from the cache, which is refreshed once if no folder has the role.
std::optional<RemoteFolder> folder_with_role(const Services& services, std::string_view account_id,
                                             FolderRole role);

// How much of a folder's mail to store: a draft is resumed from its stored text, so a preview of it would
// lose its end.
imap::Fetch extent_to_store(Store& store, std::string_view account_id, std::string_view path);
// Sent mail is read in the conversations: a passage keeps it whole, and never fetches again a sent mail that
// is stored, so none may be stored cut.
bool holds_sent_mail(Store& store, std::string_view account_id, std::string_view path);
// These mails of the folder selected by `session`, fetched and parsed whole.
std::vector<ParsedMail> fetch_whole(const Services& services, ImapSession& session,
                                    std::string_view account_id, const Uids& uids);
// Those of `uids`, listed or found in the folder of sent mail selected by `session`, which the server numbers
// by `uid_validity`, that the folder does not store yet, fetched whole. Nothing for a folder of other mail.
std::vector<ParsedMail> fetch_unstored_sent_mail(const Services& services, ImapSession& session,
                                                 std::string_view account_id, std::string_view path,
                                                 uint32_t uid_validity, const Uids& uids);
// Stores mails fetched to that extent from the folder, which the server numbers by `uid_validity`, under
// `label`: the folder's own path or its search label.
void store_fetched(Store& store, std::string_view account_id, std::string_view folder, std::string_view label,
                   imap::Fetch extent, uint32_t uid_validity, const std::vector<ParsedMail>& mails);

// Creates and subscribes to a folder whose whole path the caller has built.
RemoteFolders subscribe_and_refresh_folders(const Services& services, std::string_view account_id,
                                            std::string_view path);

// Without a known parent, the folder goes where the server keeps the others. A name makes one folder, even
// one that holds the server's delimiter, and so does a new name.
RemoteFolders create_remote_folder(const Services& services, std::string_view account_id,
                                   const std::optional<std::string>& parent, std::string_view name);

// Without a new parent the folder keeps its own; an empty one is the top level.
RemoteFolders rename_remote_folder(const Services& services, std::string_view account_id,
                                   std::string_view path, const std::optional<std::string>& new_parent,
                                   std::string_view name);
RemoteFolders rename_in_place(const Services& services, std::string_view account_id, std::string_view path,
                              std::string_view name);

// Refuses a folder that holds mail, except on Gmail, where only a label goes.
RemoteFolders delete_remote_folder(const Services& services, std::string_view account_id,
                                   std::string_view path);

}  // namespace plivet::mailbox
