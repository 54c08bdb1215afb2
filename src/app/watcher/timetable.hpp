#pragma once

#include "app/services/services.hpp"

namespace plivet::watcher {

// Once a minute: shows the reminders that are due, checks all accounts if it is time, and runs the planned
// pass of a slot that has come. Returns when the program ends.
void reminders_loop(const Services& services);

}  // namespace plivet::watcher
