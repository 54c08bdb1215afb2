#pragma once

#include "app/store/store.hpp"
#include "mail/imap/session.hpp"

namespace plivet::sync {

// Whether mail that a Gmail filter kept out of the inbox is left where it is.
bool gmail_filters_respected(Store& store);
void set_gmail_filters_respected(Store& store, bool respected);

// Puts back in the inbox the mail that Gmail's filters kept out of it, where it would never be sorted. Each
// mail is looked at once, so one that the user archives later stays archived.
void restore_filtered_mail(Store& store, ImapSession& session, std::string_view account_id);

}  // namespace plivet::sync
