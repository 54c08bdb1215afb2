#pragma once

#include "app/services/services.hpp"
#include "app/store/mail_cache.hpp"
#include "core/mail_row.hpp"

namespace plivet::mailbox {

// The stored inbox, then each server folder that is linked to a category, whose mail shows as filed there.
// The limit is for each folder. Answers an array of MailRow, written as it is read: the page waits for this.
json::Raw list_messages(Store& store, std::string_view account_id, uint32_t limit);

// The stored sent mail. The server is asked only while the account's Sent folder is not known.
std::vector<MailRow> list_sent(const Services& services, std::string_view account_id, uint32_t limit);

// The headers of a folder's newest mails, highest UID first, straight from the server. Only the folder's
// cached counts are stored.
std::vector<ParsedMail> list_server_messages(const Services& services, std::string_view account_id,
                                             std::string_view folder, uint32_t count);

// Stores previews of a folder's newest mails, forgets those among them that have left, and lists the folder.
std::vector<MailRow> open_server_folder(const Services& services, std::string_view account_id,
                                        std::string_view path, uint32_t limit);

}  // namespace plivet::mailbox
