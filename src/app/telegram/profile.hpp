#pragma once

#include "app/services/services.hpp"

namespace plivet::telegram {

// Gives the bot Plivet's name, descriptions and logo. Each failure is logged and stops nothing.
void set_profile(const Services& services, std::string_view token);

}  // namespace plivet::telegram
