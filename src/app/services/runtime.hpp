#pragma once

#include <memory>

#include "app/services/services.hpp"

namespace plivet {

// Owns the state and the tasks of one process. Destroying it interrupts the tasks and waits for them.
class Runtime {
 public:
  Runtime(Store& store, Clock& clock, HttpClient& http, const platform::Platform& platform,
          const MakerSettings& maker);
  ~Runtime();

  const Services& services() const { return services_; }

 private:
  std::unique_ptr<SharedState> state_;
  TaskPool tasks_;
  Services services_;
};

}  // namespace plivet
