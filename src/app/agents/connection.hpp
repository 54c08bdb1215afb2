#pragma once

#include "app/agents/catalogue.hpp"
#include "app/services/services.hpp"

namespace plivet::agents {

struct AgentClient {
  std::string id;
  std::string name;
  bool detected = false;
  bool connected = false;
  std::optional<std::string> config_path;
  std::optional<std::string> prompt;
};
PLIVET_RECORD(AgentClient, id, name, detected, connected, config_path, prompt)

struct AgentsStatus {
  std::vector<AgentClient> clients;
  bool allow_send = false;
  std::string manual_config;
};
PLIVET_RECORD(AgentsStatus, clients, allow_send, manual_config)

// Read afresh from the agents' files, since they and the user change them too.
AgentsStatus status(const Services& services);
bool is_connected(const Agent& agent);

AgentsStatus agent_connect(const Services& services, std::string_view id);
// The agent is no longer kept connected, even if its entry cannot be removed.
AgentsStatus agent_disconnect(const Services& services, std::string_view id);

// Points the agents that the user connected to a current copy of the program. It only logs its failures.
void refresh_connections(const Services& services);

// The switch that lets agents send mail. No tool can reach it.
void allow_send(Store& store, bool allow);

}  // namespace plivet::agents
