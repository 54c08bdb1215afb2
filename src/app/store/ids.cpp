#include "app/store/ids.hpp"

#include <atomic>

#include "base/clock.hpp"

namespace plivet::store {

std::string new_id(Store& store, std::string_view prefix) {
  static std::atomic<uint32_t> counter = 0;
  std::chrono::nanoseconds time = store.clock().now().time_since_epoch();
  return fmt::format("{}{:x}{:x}", prefix, std::max(time, 0ns).count(), counter++);
}

}  // namespace plivet::store
