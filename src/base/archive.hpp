#pragma once

#include <vector>

#include "base/files.hpp"

namespace plivet {

struct ArchivedFile {
  fs::path path;  // as the archive gives it: it may be absolute or hold ".."
  std::string bytes;
  bool executable = false;
};

// The regular files of a zip or tar archive. A damaged one fails.
std::vector<ArchivedFile> read_archive(std::string_view archive);

std::string write_zip(const std::vector<ArchivedFile>& files);

}  // namespace plivet
