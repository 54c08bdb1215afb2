#pragma once

#include "app/services/services.hpp"

namespace plivet::agents {

// Starts the very program that the agent would, talks to it as the agent would, and answers how many tools
// it lists.
std::size_t test_connection(const Services& services, std::string_view id);

}  // namespace plivet::agents
