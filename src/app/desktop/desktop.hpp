#pragma once

#include "app/desktop/frontend.hpp"
#include "app/startup/application.hpp"

namespace plivet::desktop {

// Runs the desktop application, whose platform must have `shell` as its window and notifier, and ends the
// process when the user quits. Returns at once if it runs already, and fails if it cannot start.
void run_app(platform::Shell& shell, const Environment& environment, const Frontend& frontend);

}  // namespace plivet::desktop
