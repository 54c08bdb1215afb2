#include "app/services/runtime.hpp"

#include "app/services/shared_state.hpp"

namespace plivet {

Runtime::Runtime(Store& store, Clock& clock, HttpClient& http, const platform::Platform& platform,
                 const MakerSettings& maker)
    : state_(std::make_unique<SharedState>()), services_{store, clock,   http,   platform,
                                                         maker, *state_, tasks_, Deadline(clock)} {}

Runtime::~Runtime() {
  services_.lifetime.cancel();
  tasks_.wait_idle();
  state_->telegram.polling.wait_idle();
}

}  // namespace plivet
