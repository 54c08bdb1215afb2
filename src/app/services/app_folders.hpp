#pragma once

#include "app/store/identity.hpp"
#include "platform/platform.hpp"

// Plivet's own folders. One is absent when the user's folder above it is.
namespace plivet {

// Holds the database.
inline std::optional<fs::path> data_folder(const platform::Folders& folders) {
  return folders.roaming_data ? std::optional(*folders.roaming_data / store::app_id) : std::nullopt;
}

// Holds what can be made or downloaded again.
inline std::optional<fs::path> local_folder(const platform::Folders& folders) {
  return folders.local_data ? std::optional(*folders.local_data / "Plivet") : std::nullopt;
}

}  // namespace plivet
