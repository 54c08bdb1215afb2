#pragma once

#include "platform/platform.hpp"

namespace plivet {

// Removes the folders of the retired link with the Signal messenger, never through a symbolic link.
void remove_signal_leftovers(const platform::Folders& folders);

}  // namespace plivet
