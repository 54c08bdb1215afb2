#pragma once

#include "app/store/settings.hpp"
#include "support/mail_server.hpp"

namespace plivet::test {

// Runs one of the endless loops until the end of the test.
class RunningLoop {
 public:
  RunningLoop(const Services& services, void (*loop)(const Services&)) : services_(services) {
    services_.lifetime = services.lifetime.child();
    thread_.spawn([this, loop] { loop(services_); });
  }
  ~RunningLoop() { services_.lifetime.cancel(); }

 private:
  Services services_;
  TaskPool thread_;
};

// "TITLE: BODY" for each notification so far.
inline std::vector<std::string> notifications(const TestApp& app) {
  return mapped(app.notifier.shown(), [](const auto& shown) { return shown.title + ": " + shown.body; });
}

// Dated when the fake clock starts.
inline SampleMail fresh_mail(std::string subject) {
  return {.subject = std::move(subject), .date = "Tue, 10 Mar 2026 10:00:00 +0100"};
}

}  // namespace plivet::test
