#pragma once

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/deadline.hpp"
#include "base/handle.hpp"

// These fail with the system's own words and no path; the caller's sentence says which file.
namespace plivet {

namespace fs = std::filesystem;

[[noreturn]] void fail_with_errno();

// The variable's value, unless it is unset or empty.
std::optional<std::string> environment_variable(const char* name);

// False too when the system will not say.
bool path_exists(const fs::path& path);

// With all its missing parents.
void make_folders(const fs::path& folder);

// Lets only its owner into the folder. Answers false where the file system holds no Unix modes (FAT, exFAT),
// which refuses one to the owner too and leaves it to the mount to say who may enter; fails otherwise, on a
// folder of another user's too.
bool restrict_to_owner(const fs::path& folder);

// Before a rename puts the file in place: a power cut then could otherwise leave it empty under its new name.
void flush_to_disk(const Descriptor& file);

void rename_file(const fs::path& from, const fs::path& to);

// Refuses what is not a regular file: a pipe or a device may never end. Stops after `most` bytes.
std::string read_file(const fs::path& path, std::size_t most = std::numeric_limits<std::size_t>::max());

// Writes beside the file, then renames, so that a failure leaves the old content whole. Without `mode`, an
// existing file keeps its own.
void replace_file(const fs::path& path, std::string_view bytes, std::optional<fs::perms> mode = std::nullopt);

// Answers false, and writes nothing, if the name is taken.
bool create_new_file(const fs::path& path, std::string_view bytes, fs::perms mode = fs::perms(0666));

// Records that the file came from the Internet, where the file system can hold such a mark.
void mark_as_downloaded(const fs::path& path);

// For writing piece by piece.
Descriptor open_emptied(const fs::path& path);
void write_all(const Descriptor& file, std::string_view bytes);

// Takes the advisory lock of the file, made if missing. The lock ends with the descriptor, so a process that
// is killed never leaves it held. Answers an empty descriptor while another open of the file holds it, in
// this process or another.
Descriptor try_lock_file(const fs::path& path);

// Waits for one of these to have input or to end, and answers the first that does; null once the deadline has
// expired. Closed ones are passed over.
Descriptor* await_input(std::initializer_list<Descriptor*> sources, const Deadline& deadline);

}  // namespace plivet
