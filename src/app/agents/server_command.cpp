#include "app/agents/server_command.hpp"

#include "app/services/app_folders.hpp"
#include "base/error.hpp"
#include "base/text.hpp"

namespace plivet::agents {
namespace {

// The copy is given its original's date, so that a look at both tells whether it is current. Agents that are
// running the old one keep it.
fs::path stable_copy(const platform::Folders& folders) {
  fs::path copy = agent_folder(folders) / "plivet";
  const fs::file_time_type date = fs::last_write_time(folders.executable);
  if (path_exists(copy) && fs::last_write_time(copy) == date &&
      fs::file_size(copy) == fs::file_size(folders.executable)) {
    return copy;
  }
  make_folders(copy.parent_path());
  replace_file(copy, read_file(folders.executable), fs::perms(0755));
  fs::last_write_time(copy, date);
  return copy;
}

}  // namespace

fs::path agent_folder(const platform::Folders& folders) {
  return value_or_fail(local_folder(folders), "LOCALAPPDATA absent") / "agent";
}

std::string server_command(const platform::Folders& folders) {
  if (folders.executable.empty()) fail("programme de Plivet introuvable");
  return best_effort("[agents] copie stable", [&] { return stable_copy(folders); })
      .value_or(folders.executable);
}

std::string shell_quoted(std::string_view path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (text::contains("\"\\$`", {&c, 1})) quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace plivet::agents
