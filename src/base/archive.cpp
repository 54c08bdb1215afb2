#include "base/archive.hpp"

#include <archive.h>
#include <archive_entry.h>

#include "base/error.hpp"

namespace plivet {
namespace {

[[noreturn]] void fail_with_reason(archive* failed) {
  const char* reason = archive_error_string(failed);
  fail("{}", reason ? reason : "damaged archive");
}

std::string read_content(archive* reader) {
  std::string content;
  char buffer[65536];
  while (la_ssize_t count = archive_read_data(reader, buffer, sizeof buffer)) {
    if (count < 0) fail_with_reason(reader);
    content.append(buffer, static_cast<std::size_t>(count));
  }
  return content;
}

la_ssize_t append_to_string(archive*, void* string, const void* bytes, std::size_t count) {
  static_cast<std::string*>(string)->append(static_cast<const char*>(bytes), count);
  return static_cast<la_ssize_t>(count);
}

}  // namespace

std::vector<ArchivedFile> read_archive(std::string_view bytes) {
  Handle<archive, archive_read_free> owner(archive_read_new());
  archive* reader = owner.get();
  archive_read_support_format_zip(reader);
  archive_read_support_format_tar(reader);
  archive_read_support_filter_gzip(reader);
  if (archive_read_open_memory(reader, bytes.data(), bytes.size()) != ARCHIVE_OK) fail_with_reason(reader);

  std::vector<ArchivedFile> files;
  archive_entry* entry = nullptr;
  for (int status; (status = archive_read_next_header(reader, &entry)) != ARCHIVE_EOF;) {
    if (status < ARCHIVE_WARN) fail_with_reason(reader);
    const char* path = archive_entry_pathname(entry);
    if (!path || archive_entry_filetype(entry) != AE_IFREG) continue;
    files.push_back({path, read_content(reader), (archive_entry_perm(entry) & S_IXUSR) != 0});
  }
  return files;
}

std::string write_zip(const std::vector<ArchivedFile>& files) {
  std::string zip;
  Handle<archive, archive_write_free> owner(archive_write_new());
  archive* writer = owner.get();
  auto check = [&](la_ssize_t status) {
    if (status < 0) fail_with_reason(writer);
  };
  check(archive_write_set_format_zip(writer));
  check(archive_write_set_bytes_in_last_block(writer, 1));
  check(archive_write_open(writer, &zip, nullptr, append_to_string, nullptr));
  for (const ArchivedFile& file : files) {
    Handle<archive_entry, archive_entry_free> entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), file.path.c_str());
    archive_entry_set_mode(entry.get(), AE_IFREG | (file.executable ? 0755 : 0644));
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(file.bytes.size()));
    check(archive_write_header(writer, entry.get()));
    check(archive_write_data(writer, file.bytes.data(), file.bytes.size()));
  }
  check(archive_write_close(writer));
  return zip;
}

}  // namespace plivet
