#include "base/files.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <system_error>

#include "base/encoding.hpp"
#include "base/error.hpp"
#include "base/lists.hpp"

namespace plivet {
namespace {

void write_durably(const Descriptor& file, std::string_view bytes) {
  write_all(file, bytes);
  flush_to_disk(file);
}

std::optional<fs::perms> mode_of(const fs::path& path) {
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  return error ? std::nullopt : std::optional(status.permissions());
}

// A link, such as a dotfile manager makes, stays a link, even one whose file is still to be written.
fs::path written_path(const fs::path& path) {
  constexpr int most_links = 40;
  std::error_code error;
  fs::path target = path;
  for (int followed = 0; fs::is_symlink(target, error); ++followed) {
    if (followed == most_links) {
      errno = ELOOP;
      fail_with_errno();
    }
    fs::path next = fs::read_symlink(target, error);
    if (error) throw Error(error.message());
    target = target.parent_path() / next;
  }
  return target;
}

}  // namespace

void fail_with_errno() {
  throw Error(std::generic_category().message(errno));
}

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return value;
}

bool path_exists(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

void make_folders(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw Error(error.message());
}

bool restrict_to_owner(const fs::path& folder) {
  if (chmod(folder.c_str(), S_IRWXU) == 0) return true;
  const int refused = errno;
  struct stat status {};
  if (refused == EPERM || refused == ENOTSUP) {
    if (stat(folder.c_str(), &status) == 0 && status.st_uid == geteuid()) return false;
  }
  errno = refused;
  fail_with_errno();
}

void flush_to_disk(const Descriptor& file) {
  if (fsync(file.get()) != 0) fail_with_errno();
}

void rename_file(const fs::path& from, const fs::path& to) {
  if (rename(from.c_str(), to.c_str()) != 0) fail_with_errno();
}

std::string read_file(const fs::path& path, std::size_t most) {
  Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat status {};
  if (!file || fstat(file.get(), &status) != 0) fail_with_errno();
  if (!S_ISREG(status.st_mode)) fail("ce n'est pas un fichier");

  std::string bytes;
  bytes.reserve(std::min(static_cast<std::size_t>(status.st_size), most));
  char buffer[65536];
  while (bytes.size() < most) {
    ssize_t count =
        TEMP_FAILURE_RETRY(read(file.get(), buffer, std::min(sizeof buffer, most - bytes.size())));
    if (count < 0) fail_with_errno();
    if (count == 0) break;
    bytes.append(buffer, count);
  }
  return bytes;
}

void replace_file(const fs::path& path, std::string_view bytes, std::optional<fs::perms> mode) {
  const fs::path target = written_path(path);
  if (!mode) mode = mode_of(target);

  fs::path draft = target.parent_path() / fmt::format(".plivet-{}.tmp", hex_encode(random_bytes(8)));
  if (!create_new_file(draft, bytes, mode.value_or(fs::perms(0666)))) fail_with_errno();
  OnExit remove_draft([&] { unlink(draft.c_str()); });
  if (mode && chmod(draft.c_str(), static_cast<mode_t>(*mode)) != 0) fail_with_errno();
  rename_file(draft, target);
}

bool create_new_file(const fs::path& path, std::string_view bytes, fs::perms mode) {
  Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode)));
  if (!file && errno == EEXIST) return false;
  if (!file) fail_with_errno();
  try {
    write_durably(file, bytes);
  } catch (const Error&) {
    unlink(path.c_str());
    throw;
  }
  return true;
}

void mark_as_downloaded(const fs::path& path) {
  constexpr std::string_view internet_zone = "[ZoneTransfer]\r\nZoneId=3\r\n";
  setxattr(path.c_str(), "user.Zone.Identifier", internet_zone.data(), internet_zone.size(), 0);
}

Descriptor open_emptied(const fs::path& path) {
  Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file) fail_with_errno();
  return file;
}

void write_all(const Descriptor& file, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = TEMP_FAILURE_RETRY(write(file.get(), bytes.data(), bytes.size()));
    if (count < 0) fail_with_errno();
    bytes.remove_prefix(count);
  }
}

Descriptor try_lock_file(const fs::path& path) {
  Descriptor file(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!file) fail_with_errno();
  if (TEMP_FAILURE_RETRY(flock(file.get(), LOCK_EX | LOCK_NB)) == 0) return file;
  if (errno != EWOULDBLOCK) fail_with_errno();
  return Descriptor();
}

Descriptor* await_input(std::initializer_list<Descriptor*> sources, const Deadline& deadline) {
  const Descriptor alarm(eventfd(0, EFD_CLOEXEC));
  if (!alarm) fail_with_errno();
  const Subscription waker = deadline.on_expiry([&] { eventfd_write(alarm.get(), 1); });
  std::vector<pollfd> watched = mapped(sources, [](Descriptor* source) {
    return pollfd{source->get(), POLLIN};
  });
  watched.push_back({alarm.get(), POLLIN});
  if (TEMP_FAILURE_RETRY(poll(watched.data(), watched.size(), -1)) < 0) fail_with_errno();
  if (watched.back().revents != 0) return nullptr;
  const auto ready = std::ranges::find_if(watched, [](const pollfd& one) { return one.revents != 0; });
  return sources.begin()[ready - watched.begin()];
}

}  // namespace plivet
