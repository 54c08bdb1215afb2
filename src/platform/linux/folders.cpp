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

Folder xdg_data_folder(const Folder& home) {
  // A relative XDG path is invalid, and is ignored.
  if (Folder set = environment_variable("XDG_DATA_HOME"); set && set->is_absolute()) return set;
  return home ? Folder(*home / ".local/share") : std::nullopt;
}

Folder downloads_folder(const Folder& home) {
  if (const char* chosen = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return chosen;
  return home ? Folder(*home / "Downloads") : std::nullopt;
}

Folder overridden_by(const char* variable, const Folder& standard) {
  Folder set = environment_variable(variable);
  return set ? set : standard;
}

}  // namespace

Folders user_folders() {
  Folder home = home_folder();
  Folder data = xdg_data_folder(home);
  Folder profile = overridden_by("USERPROFILE", home);
  std::error_code ignored;
  return {
      .roaming_data = overridden_by("APPDATA", data),
      .local_data = overridden_by("LOCALAPPDATA", data),
      .home = profile,
      .downloads = downloads_folder(profile),
      .temporary = environment_variable("TMPDIR").value_or("/tmp"),
      .executable = fs::read_symlink("/proc/self/exe", ignored),
  };
}

}  // namespace plivet::platform
