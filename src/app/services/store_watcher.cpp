#include "app/services/store_watcher.hpp"

#include "app/store/store.hpp"

namespace plivet {

void store_watcher(const Services& services) {
  std::optional<int64_t> last_version;
  // The first reading comes before any sleep, or what is written meanwhile would never be announced.
  do {
    best_effort([&] {
      const auto before = std::exchange(last_version, services.store.data_version());
      if (before && before != last_version) services.emit("store-changed");
    });
  } while (services.lifetime.sleep(1500ms));
}

}  // namespace plivet
