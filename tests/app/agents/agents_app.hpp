#pragma once

#include "app/agents/connection.hpp"
#include "base/lists.hpp"
#include "support/test_app.hpp"

namespace plivet::test {

// A profile with a program to copy, on a machine where PATH has only what a test puts in `tools`.
struct Agents : ::testing::Test, TestApp {
  Agents() {
    put_file(platform.folders.executable, "version 1");
    setenv("PATH", tools.c_str(), 1);
  }
  ~Agents() override { setenv("PATH", real_path.c_str(), 1); }

  static void put_script(const fs::path& path, std::string_view body) {
    put_file(path, fmt::format("#!/bin/sh\n{}\n", body));
    fs::permissions(path, fs::perms::owner_all);
  }

  agents::AgentClient client(std::string_view id) {
    const agents::AgentsStatus status = agents::status(services);
    return *find_by(status.clients, &agents::AgentClient::id, id);
  }

  const std::string real_path = environment_variable("PATH").value_or("");
  const fs::path tools = profile.path() / "bin";
  const fs::path home = *platform.folders.home;
  const std::string copy = profile.path() / "local/Plivet/agent/plivet";
};

}  // namespace plivet::test
