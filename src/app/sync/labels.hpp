#pragma once

#include "ai/provider.hpp"
#include "app/store/mail_cache.hpp"

namespace plivet::sync {

// Asks the model which of the user's described categories each recent mail belongs to, if it was never asked
// about that mail or the mail is among `asked_again`. After a description has changed it asks for all the
// recent mail, until that has once gone through.
void label_with_user_categories(Store& store, const Provider& provider, std::string_view account_id,
                                const UidSet& asked_again);

}  // namespace plivet::sync
