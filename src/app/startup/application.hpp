#pragma once

#include "app/services/runtime.hpp"
#include "app/store/store.hpp"

namespace plivet {

// What a program's entry point brings. All of it outlives the Application.
struct Environment {
  Clock& clock;
  HttpClient& http;
  const platform::Platform& platform;
  const MakerSettings& maker;
};

// Plivet at work on the user's data, in any mode: the data folder, the store and the services.
class Application {
 public:
  // The owner of the data takes over the earlier product's database and makes the default folder. A guest,
  // which is what an agent's process is, finds things as they are.
  enum class Role { owner, guest };

  Application(const Environment& environment, Role role);
  // Interrupts the background work and waits for it.
  ~Application();

  const Services& services() const { return runtime_.services(); }
  void start_background_work();

 private:
  Store store_;
  Runtime runtime_;
  TaskPool background_;
};

}  // namespace plivet
