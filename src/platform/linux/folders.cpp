#include "platform/linux/folders.hpp"

#include <glib.h>
#include <pwd.h>
#include <unistd.h>

namespace plivet::platform {
namespace {

using Folder = std::optional<fs::path>;

Folder home_folder() {
  if (auto home = environment_variable("HOME")) return *home;
  const passwd* user = getpwuid(getuid());
  return user && *user->pw_dir ? Folder(user->pw_dir) : std::nullopt;
}

Folder xdg_folder(const char* variable, const Folder& home, const char* standard) {
  // A relative XDG path is invalid, and is ignored.
  if (Folder set = environment_variable(variable); set && set->is_absolute()) return set;
  return home ? Folder(*home / standard) : std::nullopt;
}

Folder downloads_folder(const Folder& home) {
  if (const char* chosen = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return chosen;
  return home ? Folder(*home / "Downloads") : std::nullopt;
}

// A program replaced on disk while it runs, by an install or a package upgrade, is still linked under its
// name with " (deleted)" added; an update must replace the file that has the name now.
fs::path running_program() {
  std::error_code ignored;
  std::string path = fs::read_symlink("/proc/self/exe", ignored).string();
  constexpr std::string_view replaced = " (deleted)";
  if (path.ends_with(replaced)) path.resize(path.size() - replaced.size());
  return path;
}

Folder overridden_by(const char* variable, const Folder& standard) {
  Folder set = environment_variable(variable);
  return set ? set : standard;
}

}  // namespace

Folders user_folders() {
  Folder home = home_folder();
  Folder data = xdg_folder("XDG_DATA_HOME", home, ".local/share");
  Folder profile = overridden_by("USERPROFILE", home);
  return {
      .roaming_data = overridden_by("APPDATA", data),
      .local_data = overridden_by("LOCALAPPDATA", data),
      .settings = overridden_by("APPDATA", xdg_folder("XDG_CONFIG_HOME", home, ".config")),
      .home = profile,
      .downloads = downloads_folder(profile),
      .temporary = environment_variable("TMPDIR").value_or("/tmp"),
      .executable = running_program(),
  };
}

}  // namespace plivet::platform
