#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/tools/common_arguments.hpp"
#include "core/account.hpp"
#include "core/local_folder.hpp"
#include "core/mail_row.hpp"
#include "core/remote_folder.hpp"

// From the way an agent names a thing to the thing. Each fails with a sentence that names the argument. A
// tool looks up what it acts on before it acts, so each failure here, the server's too, is an Unstarted one.
namespace plivet::tools {

// By id or address. One whose stored settings do not read fails with `store::unreadable_account` and why.
AccountConfig named_account(Store& store, std::string_view account_id);
// All of them when none is named.
std::vector<AccountConfig> named_accounts(Store& store, const std::optional<std::string>& account_id);

// Also one that only a search of the server has brought.
MailRow named_mail(Store& store, const StoredMail& mail);
// Only one that Plivet lists and sorts.
MailRow named_listed_mail(Store& store, const StoredMail& mail);

// By id, by path, or by a name that no other folder has.
LocalFolder named_folder(Store& store, std::string_view argument, std::string_view folder);
// The id of the folder of this id or path, which is created if need be. Nothing for a blank one.
std::optional<std::string> destination_folder(Store& store, std::string_view folder);
std::string path_of_folder(Store& store, const std::string& folder_id);

struct ServerFolder {
  std::string account_id;
  std::string path;     // as the server spells it
  std::string display;  // as the user reads it
};

// The cached ones; the server is asked only when there are none.
RemoteFolders known_server_folders(const Services& services, std::string_view account_id);
// By either path, by a name that no other folder has, or by role. One that is not cached is looked for on the
// server.
ServerFolder named_server_folder(const Services& services, std::string_view account_id,
                                 std::string_view argument, std::string_view folder);
ServerFolder named_server_folder(const Services& services, const InServerFolder& place);
// Ascending, without repeats. A server accepts any command on a mail that it does not have, so it is asked.
std::vector<uint32_t> named_server_mails(const Services& services, const ServerFolder& folder,
                                         std::string_view argument, const std::vector<Positive>& uids);

}  // namespace plivet::tools
