#pragma once

#include <string>
#include <string_view>

namespace plivet {

std::string_view app_version();

// "Plivet/" and the version.
std::string user_agent();

// What belongs to whoever ships Plivet. Any of these may be empty.
struct MakerSettings {
  std::string google_client_id;
  std::string google_client_secret;
  std::string microsoft_client_id;
  std::string update_manifest_url;
  std::string update_public_key;
  std::string product_page_url;
  std::string pairing_relay_url;
  std::string dictation_engine_url;
  std::string dictation_engine_sha256;

  // The values given to CMake (cmake/MakerSettings.cmake).
  static MakerSettings of_this_build();
};

}  // namespace plivet
