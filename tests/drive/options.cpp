#include "drive/options.hpp"

#include "base/json.hpp"
#include "support/rerouted_client.hpp"

namespace plivet {

PLIVET_RECORD(MakerSettings, (google_client_id, defaulted), (google_client_secret, defaulted),
              (microsoft_client_id, defaulted), (update_manifest_url, defaulted),
              (update_public_key, defaulted), (product_page_url, defaulted), (pairing_relay_url, defaulted),
              (dictation_engine_url, defaulted), (dictation_engine_sha256, defaulted))

test::Options::Options(int argc, char** argv) {
  for (int index = 1; index < argc; ++index) {
    std::string_view option = argv[index];
    bool has_value = index + 1 < argc;
    if (option == "--background") {
      background = true;
    } else if (option == "--services" && has_value) {
      http = std::make_unique<ReroutedClient>(argv[++index]);
    } else if (option == "--maker" && has_value) {
      maker = json::read<MakerSettings>(argv[++index]);
    } else {
      fail("unknown or incomplete option {}", option);
    }
  }
}

}  // namespace plivet
