#include "app/startup/leftovers.hpp"

#include "app/services/app_folders.hpp"
#include "base/error.hpp"

namespace plivet {
namespace {

fs::file_type type_of(const fs::path& path) {
  std::error_code unreadable;
  return fs::symlink_status(path, unreadable).type();
}

std::vector<fs::path> signal_tools(const fs::path& local) {
  std::vector<fs::path> found;
  fs::path tools = local / "tools";
  if (type_of(local) != fs::file_type::directory || type_of(tools) != fs::file_type::directory) return found;
  best_effort([&] {
    for (const fs::path& entry : fs::directory_iterator(tools)) {
      if (entry.filename().string().starts_with("signal-cli")) found.push_back(entry);
    }
  });
  return found;
}

void remove_leftover(const fs::path& path) {
  fs::file_type type = type_of(path);
  if (type == fs::file_type::not_found || type == fs::file_type::none) return;

  std::error_code error = std::make_error_code(std::errc::not_a_directory);
  if (type == fs::file_type::directory || type == fs::file_type::symlink) fs::remove_all(path, error);
  if (error) return log_line("[signal] {} : {}", path.string(), error.message());
  log_line("[signal] retiré : {}", path.string());
}

}  // namespace

void remove_signal_leftovers(const platform::Folders& folders) {
  if (auto data = data_folder(folders)) remove_leftover(*data / "signal");
  if (auto local = local_folder(folders)) {
    for (const fs::path& tool : signal_tools(*local)) remove_leftover(tool);
  }
}

}  // namespace plivet
