#pragma once

#include "app/services/services.hpp"
#include "core/email.hpp"

namespace plivet::compose {

// The people who wrote to the user or whom the user wrote to, the most frequent first.
std::vector<Address> known_contacts(Store& store);

}  // namespace plivet::compose
