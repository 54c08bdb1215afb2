#pragma once

#include "app/store/store.hpp"
#include "core/mail_row.hpp"

namespace plivet::organize {

// Refuses a choice for a mail of an account that is no longer stored; a choice taken away needs no account.
void set_mail_choice(Store& store, const std::string& account_id, uint32_t uid, const Choice& choice);

}  // namespace plivet::organize
