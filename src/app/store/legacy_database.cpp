#include "app/store/legacy_database.hpp"

#include <vector>

#include "app/store/identity.hpp"
#include "base/error.hpp"

namespace plivet::store {
namespace {

// The main file comes last: its presence says that the copy is complete.
constexpr const char* suffixes[] = {"-wal", "-shm", ""};

fs::path with_suffix(fs::path file, std::string_view suffix) {
  return file += suffix;
}

fs::path staged(const fs::path& file) {
  return with_suffix(file, ".partial");
}

void copy_whole(const fs::path& legacy, const fs::path& database) {
  std::vector<fs::path> copies;
  for (const char* suffix : suffixes) {
    fs::path copy = with_suffix(database, suffix);
    // A stray log would be replayed onto a database that it does not belong to.
    fs::remove(copy);
    if (!fs::exists(with_suffix(legacy, suffix))) continue;
    fs::copy_file(with_suffix(legacy, suffix), staged(copy), fs::copy_options::overwrite_existing);
    copies.push_back(copy);
  }
  for (const fs::path& copy : copies) fs::rename(staged(copy), copy);
}

void remove_copies(const fs::path& database) {
  for (const char* suffix : suffixes) {
    std::error_code ignored;
    fs::remove(staged(with_suffix(database, suffix)), ignored);
    fs::remove(with_suffix(database, suffix), ignored);
  }
}

}  // namespace

void copy_legacy_database(const fs::path& database) {
  const fs::path legacy = database.parent_path().parent_path() / legacy_app_id / legacy_database_name;
  std::error_code ignored;
  if (fs::status(database, ignored).type() != fs::file_type::not_found || !fs::exists(legacy, ignored)) {
    return;
  }
  if (!best_effort("[démarrage] copie de l'ancienne base", [&] { copy_whole(legacy, database); })) {
    remove_copies(database);
  }
}

}  // namespace plivet::store
