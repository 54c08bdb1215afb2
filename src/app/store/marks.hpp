#pragma once

#include "app/store/store.hpp"

// The local side of marking and moving a mail. One that is not stored is no failure.
namespace plivet::store {

void set_message_seen(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid,
                      bool seen);
void set_message_flagged(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid,
                         bool flagged);

// Answers whether the mail was stored as unseen.
bool delete_message_row(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid);

}  // namespace plivet::store
