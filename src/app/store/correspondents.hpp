#pragma once

#include "app/store/store.hpp"
#include "core/email.hpp"

namespace plivet::store {

// The sender of each stored mail of an inbox, and the To and Cc of each one of a Sent folder, repeats
// included. A mail that cannot be read is passed over.
std::vector<Address> list_correspondents(Store& store);

}  // namespace plivet::store
