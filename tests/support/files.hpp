#pragma once

#include "base/files.hpp"

namespace plivet::test {

// A new folder, removed with all it holds.
class TemporaryFolder {
 public:
  TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Writes a file, making the folders above it.
void put_file(const fs::path& path, std::string_view bytes);

// A file of the source tree, relative to tests/.
fs::path tests_path(const fs::path& relative);

}  // namespace plivet::test
