#pragma once

#include "app/store/store.hpp"

// How the user arranges accounts on screen.
namespace plivet::organize {

void set_account_order(Store& store, const std::vector<std::string>& ids);

// A blank label gives the account its address back.
void rename_account(Store& store, std::string_view id, std::string_view label);

// Anything but "#rrggbb" removes the account's colour.
void set_account_color(Store& store, const std::string& id, const std::optional<std::string>& color);

}  // namespace plivet::organize
