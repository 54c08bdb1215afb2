#include "support/files.hpp"

#include <cstdlib>

namespace plivet::test {

TemporaryFolder::TemporaryFolder() {
  std::string pattern = fs::temp_directory_path() / "plivet-XXXXXX";
  if (!mkdtemp(pattern.data())) fail_with_errno();
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void put_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  replace_file(path, bytes);
}

fs::path tests_path(const fs::path& relative) {
  return PLIVET_TESTS_FOLDER / relative;
}

}  // namespace plivet::test
