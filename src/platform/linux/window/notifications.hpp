#pragma once

#include "platform/platform.hpp"

namespace plivet::platform {

// Main thread only. Fails when the desktop has no notification service.
void show_notification(const Notification& notification);

}  // namespace plivet::platform
