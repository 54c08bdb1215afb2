#pragma once

#include "platform/platform.hpp"

namespace plivet::platform {

// APPDATA, LOCALAPPDATA and USERPROFILE where they are set, else the XDG folders and HOME.
Folders user_folders();

}  // namespace plivet::platform
