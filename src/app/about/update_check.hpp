#pragma once

#include "app/services/services.hpp"

namespace plivet::about {

struct UpdateInfo {
  std::string current;
  std::string latest;
  bool available = false;
  std::optional<std::string> notes;
  std::string download_url;  // empty when this build knows no product page
};
PLIVET_RECORD(UpdateInfo, current, latest, available, notes, download_url)

// Asks the maker's site for the latest version. Downloads nothing.
UpdateInfo check_update(const Services& services);

// The request for the maker's manifest. Fails when this build has none.
HttpRequest manifest_request(const MakerSettings& maker);

}  // namespace plivet::about
