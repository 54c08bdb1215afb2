#pragma once

#include "app/store/store.hpp"

namespace plivet::organize {

// Refuses to star a mail of an account that is no longer stored; a star taken away needs no account.
void set_star(Store& store, const std::string& account_id, const std::optional<std::string>& folder,
              uint32_t uid, bool starred);

}  // namespace plivet::organize
