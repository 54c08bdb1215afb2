#pragma once

#include "core/compose.hpp"
#include "mail/parse/attachments.hpp"

namespace plivet::compose {

// For all the attachments of one mail together.
inline constexpr std::size_t max_attachment_bytes = std::size_t{18} << 20;

std::size_t total_bytes(const std::vector<Attachment>& attachments);
// Fails with the user's sentence above the limit.
void check_attachment_total(std::uintmax_t bytes);

// Reads local files, in order. A file that would pass the limit is refused unread.
std::vector<Attachment> load_attachment_files(const std::vector<std::string>& paths);
// `counted` is what the same mail carries already.
std::vector<Attachment> decode_file_ins(const std::vector<FileIn>& files, std::size_t counted = 0);

// The last component of a path, whichever system wrote it.
std::string attachment_name(std::string_view path);

}  // namespace plivet::compose
