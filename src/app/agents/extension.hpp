#pragma once

#include "app/agents/catalogue.hpp"

// The Claude application takes its servers as extensions, which only the user can install or remove.
namespace plivet::agents {

// Writes the bundle and opens it, which makes the application ask the user.
void offer_extension(const platform::Platform& platform, std::string_view command);

bool has_extension(const Agent& agent);

}  // namespace plivet::agents
