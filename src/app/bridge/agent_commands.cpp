#include "app/agents/connection.hpp"
#include "app/agents/skill.hpp"
#include "app/agents/trial.hpp"
#include "app/bridge/command_table.hpp"

namespace plivet::bridge {

Commands agent_commands() {
  return {
      command("agents_status", Sync, agents::status),
      // Each may run the agent's own program, up to three times for half a minute.
      command("agent_connect", Async, agents::agent_connect, "id"),
      command("agent_disconnect", Async, agents::agent_disconnect, "id"),
      command("agent_test", Async, agents::test_connection, "id"),
      command("agents_allow_send", Sync, agents::allow_send, "allow"),
      command("install_agent_skill", Async, agents::install_agent_skill),
      command("code_mode_info", Async, agents::code_mode_info),
      command("dismiss_code_mode", Sync, agents::dismiss_code_mode),
  };
}

}  // namespace plivet::bridge
