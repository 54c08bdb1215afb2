#include "app/agents/skill.hpp"

#include "agents_app.hpp"

namespace plivet::test {
namespace {

TEST_F(Agents, TheSkillGoesToTheAgentsThatAreThere) {
  const std::string claude = home / ".claude/skills/plivet/SKILL.md";
  const std::string codex = home / ".codex/skills/plivet/SKILL.md";
  auto install = [&] { return agents::install_skill(platform.folders); };

  put_file(home / ".claude", "not a folder");
  EXPECT_THAT(failure_of(install), StartsWith("Claude : "));
  make_folders(home / ".codex");
  EXPECT_THAT(install(), ElementsAre("Codex : " + codex));
  fs::remove_all(home);
  EXPECT_THAT(install(), ElementsAre("Claude : " + claude));
  make_folders(home / ".codex");
  EXPECT_THAT(install(), ElementsAre("Claude : " + claude, "Codex : " + codex));

  put_file(claude, read_file(claude).replace(0, 1, "+"));
  EXPECT_THAT(agents::code_mode_info(services).installed, ElementsAre("Codex"));
  EXPECT_EQ(failure_of([] { agents::install_skill({}); }), "dossier personnel introuvable");
}

TEST_F(Agents, TheInvitationShowsOnceAnAgentIsConnectedUntilItIsDismissed) {
  EXPECT_FALSE(agents::code_mode_info(services).show);
  agents::agent_connect(services, "codex");
  EXPECT_EQ(
      json::write(agents::code_mode_info(services)),
      R"({"show":true,"agents":["Codex"],"command":"\")" + copy + R"(\" --install-skill","installed":[]})");
  agents::dismiss_code_mode(store);
  EXPECT_FALSE(agents::code_mode_info(services).show);
}

}  // namespace
}  // namespace plivet::test
