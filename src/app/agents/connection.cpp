#include "app/agents/connection.hpp"

#include "app/agents/claude_code.hpp"
#include "app/agents/config_file.hpp"
#include "app/agents/extension.hpp"
#include "app/agents/prompts.hpp"
#include "app/agents/server_command.hpp"
#include "app/store/settings.hpp"
#include "base/lists.hpp"

namespace plivet::agents {
namespace {

using Ids = std::vector<std::string>;

bool is_installed(const Agent& agent) {
  return agent.home && path_exists(*agent.home);
}

void connect(const Services& services, const Agent& agent, const std::string& command) {
  if (agent.kind == Kind::extension) return offer_extension(services.platform, command);
  if (agent.kind == Kind::claude_cli) return connect_claude_code(services, agent, command);
  write_entry(agent, command);
}

void disconnect(const Services& services, const Agent& agent) {
  if (agent.kind == Kind::extension) {
    fail("Dans Claude, ouvre Paramètres → Extensions, puis clique sur Plivet et « Désinstaller ».");
  }
  if (agent.kind == Kind::claude_cli) return disconnect_claude_code(services, agent);
  remove_entry(agent);
}

AgentClient client_of(const Agent& agent, std::string_view command) {
  return {
      .id = std::string(agent.id),
      .name = std::string(agent.label),
      .detected = is_installed(agent),
      .connected = is_connected(agent),
      .config_path = agent.config_path,
      .prompt = connect_prompt(agent, command),
  };
}

}  // namespace

AgentsStatus status(const Services& services) {
  const platform::Folders& folders = services.platform.folders;
  const std::string command = server_command(folders);
  return {
      .clients = mapped(catalogue(folders), [&](const Agent& agent) { return client_of(agent, command); }),
      .allow_send = store::get_bool_setting(services.store, store::keys::agents_may_send),
      .manual_config = manual_config(command),
  };
}

bool is_connected(const Agent& agent) {
  return agent.kind == Kind::extension ? has_extension(agent) : configured_command(agent).has_value();
}

AgentsStatus agent_connect(const Services& services, std::string_view id) {
  const Agent agent = find_agent(services.platform.folders, id);
  connect(services, agent, server_command(services.platform.folders));
  store::update_setting<Ids>(services.store, store::keys::wanted_agents,
                             [&](Ids& wanted) { append_unique(wanted, std::string(id)); });
  return status(services);
}

AgentsStatus agent_disconnect(const Services& services, std::string_view id) {
  store::update_setting<Ids>(services.store, store::keys::wanted_agents,
                             [&](Ids& wanted) { std::erase(wanted, id); });
  disconnect(services, find_agent(services.platform.folders, id));
  return status(services);
}

void refresh_connections(const Services& services) {
  const platform::Folders& folders = services.platform.folders;
  for (const std::string& id :
       store::get_setting<Ids>(services.store, store::keys::wanted_agents).value_or(Ids())) {
    best_effort("[agents] " + id, [&] {
      const std::string command = server_command(folders);
      const Agent agent = find_agent(folders, id);
      // Offering the extension would put a question to the user at every start. An agent since uninstalled
      // would get its folders back; it stays wanted, and is mended once installed again.
      if (agent.kind != Kind::extension && is_installed(agent) && configured_command(agent) != command)
        connect(services, agent, command);
    });
  }
}

void allow_send(Store& store, bool allow) {
  store::set_setting(store, store::keys::agents_may_send, allow);
}

}  // namespace plivet::agents
