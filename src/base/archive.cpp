#include "base/archive.hpp"

#include <archive.h>
#include <archive_entry.h>

#include "base/error.hpp"

namespace plivet {
namespace {

[[noreturn]] void fail_reading(archive* reader) {
  const char* reason = archive_error_string(reader);
  fail("{}", reason ? reason : "damaged archive");
}

std::string read_content(archive* reader) {
  std::string content;
  char buffer[65536];
  while (la_ssize_t count = archive_read_data(reader, buffer, sizeof buffer)) {
    if (count < 0) fail_reading(reader);
    content.append(buffer, static_cast<std::size_t>(count));
  }
  return content;
}

}  // namespace

std::vector<ArchivedFile> read_archive(std::string_view bytes) {
  Handle<archive, archive_read_free> owner(archive_read_new());
  archive* reader = owner.get();
  archive_read_support_format_zip(reader);
  archive_read_support_format_tar(reader);
  archive_read_support_filter_gzip(reader);
  if (archive_read_open_memory(reader, bytes.data(), bytes.size()) != ARCHIVE_OK) fail_reading(reader);

  std::vector<ArchivedFile> files;
  archive_entry* entry = nullptr;
  for (int status; (status = archive_read_next_header(reader, &entry)) != ARCHIVE_EOF;) {
    if (status < ARCHIVE_WARN) fail_reading(reader);
    const char* path = archive_entry_pathname(entry);
    if (!path || archive_entry_filetype(entry) != AE_IFREG) continue;
    files.push_back({path, read_content(reader), (archive_entry_perm(entry) & S_IXUSR) != 0});
  }
  return files;
}

}  // namespace plivet
