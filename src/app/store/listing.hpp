#pragma once

#include "app/store/store.hpp"
#include "core/compose.hpp"
#include "core/mail_row.hpp"

// Stored mail with the user's decisions applied, afresh at each call: a new choice or rule shows at once.
// Rows come newest first. A stored mail that cannot be read is left out of the listings (and logged), so
// that it hides no other.
namespace plivet::store {

inline constexpr uint32_t no_limit = UINT32_MAX;

// The newest `limit` mails of the folder, then up to 500 older ones that are unseen.
std::vector<MailRow> list_mail_rows(Store& store, std::string_view account_id, std::string_view folder,
                                    uint32_t limit);

// Which mails those are, without reading them.
std::vector<uint32_t> listed_uids(Store& store, std::string_view account_id, std::string_view folder,
                                  uint32_t limit);

// The same rows as elements of a JSON array that is open, much faster than listing and then writing them
// since they never all exist at once. `adjust` may change each row first, and is called from several threads.
void write_mail_rows(json::Writer& array, Store& store, std::string_view account_id, std::string_view folder,
                     uint32_t limit, const std::function<void(MailRow&)>& adjust = {});

// Passes on those of these mails that are stored, in no order and from several threads.
void visit_mail_rows(Store& store, std::string_view account_id, std::string_view folder,
                     const std::vector<uint32_t>& uids, const std::function<void(const MailRow&)>& visit);

// Whether a stored mail that cannot be read is left out of a call or fails it. What gathers mails leaves it
// out (and logs it), lest it hide the others; a call about that very mail, or one that acts on each of the
// mails given, fails with "la copie enregistrée du mail … est illisible", since its caller would take a mail
// left out for gone.
enum class Unreadable { left_out, fails };

// Those of these mails that are stored.
std::vector<MailRow> find_mail_rows(Store& store, std::string_view account_id, std::string_view folder,
                                    const std::vector<uint32_t>& uids, Unreadable unreadable);

// Fails on a stored mail that cannot be read.
std::optional<MailRow> find_mail_row(Store& store, std::string_view account_id, std::string_view folder,
                                     uint32_t uid);

// A mail of this folder, or one that a search of it found on the server. Fails on one that cannot be read,
// unless told to leave it out.
std::optional<MailRow> find_stored_mail(Store& store, std::string_view account_id, std::string_view folder,
                                        uint32_t uid, Unreadable unreadable = Unreadable::fails);
// The same, in the inbox when no folder is given. Fails with "mail introuvable".
MailRow load_stored_mail(Store& store, std::string_view account_id, std::optional<std::string_view> folder,
                         uint32_t uid);

// Where the account's folders keep a mail of this Message-ID (without its angle brackets). A search hit is
// named by the folder searched, which holds it.
std::vector<ForwardOf> find_message_id(Store& store, std::string_view account_id,
                                       std::string_view message_id);

// Those of the folder's stored mails that bear one of these Message-IDs, as far as they read.
std::vector<MailRow> find_by_message_ids(Store& store, std::string_view account_id, std::string_view folder,
                                         const std::vector<std::string>& message_ids);

}  // namespace plivet::store
