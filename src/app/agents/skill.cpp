#include "app/agents/skill.hpp"

#include "app/agents/connection.hpp"
#include "app/agents/server_command.hpp"
#include "app/agents/texts.hpp"
#include "app/store/settings.hpp"
#include "base/lists.hpp"

namespace plivet::agents {
namespace {

struct SkillTarget {
  std::string label;
  fs::path agent_home;

  fs::path file() const { return agent_home / "skills/plivet/SKILL.md"; }
  bool has_agent() const {
    std::error_code unreadable;
    return fs::is_directory(agent_home, unreadable);
  }
  bool has_current_skill() const {
    return best_effort([&] { return read_file(file()); }) == texts::skill_md;
  }
};

std::vector<SkillTarget> skill_targets(const platform::Folders& folders) {
  if (!folders.home) return {};
  return {{"Claude", *folders.home / ".claude"}, {"Codex", *folders.home / ".codex"}};
}

std::string install_for(const SkillTarget& target) {
  with_context(target.label, [&] {
    make_folders(target.file().parent_path());
    replace_file(target.file(), texts::skill_md);
  });
  return fmt::format("{} : {}", target.label, target.file().string());
}

}  // namespace

std::vector<std::string> install_skill(const platform::Folders& folders) {
  const std::vector<SkillTarget> targets = skill_targets(folders);
  if (targets.empty()) fail("dossier personnel introuvable");
  std::vector<SkillTarget> chosen = filtered(targets, &SkillTarget::has_agent);
  if (chosen.empty()) chosen.push_back(targets.front());
  return mapped(chosen, install_for);
}

std::vector<std::string> install_agent_skill(const Services& services) {
  return install_skill(services.platform.folders);
}

CodeModeInfo code_mode_info(const Services& services) {
  const platform::Folders& folders = services.platform.folders;
  const std::vector<Agent> connected = filtered(catalogue(folders), is_connected);
  const std::string program = best_effort([&] { return server_command(folders); }).value_or("plivet");
  return {
      .show =
          !connected.empty() && !store::get_bool_setting(services.store, store::keys::code_mode_announced),
      .agents = mapped(connected, [](const Agent& agent) { return std::string(agent.label); }),
      .command = shell_quoted(program) + " --install-skill",
      .installed =
          mapped(filtered(skill_targets(folders), &SkillTarget::has_current_skill), &SkillTarget::label),
  };
}

void dismiss_code_mode(Store& store) {
  store::set_setting(store, store::keys::code_mode_announced, true);
}

}  // namespace plivet::agents
