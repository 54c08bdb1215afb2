#pragma once

#include "app/services/services.hpp"

namespace plivet::about {

// Fetches the newer release for this platform, with `update-progress` events, and keeps it if the maker
// signed it. Answers its version, or nothing when there is none.
std::optional<std::string> download_update(const Services& services);

// Stops the downloads asked for before it, under way, waiting for another or not yet begun: they keep
// nothing, and one asked for later starts afresh.
void cancel_update_download(const Services& services);

// Installs what was kept and starts Plivet again. After a failure nothing is kept any more.
void install_update(const Services& services);

}  // namespace plivet::about
