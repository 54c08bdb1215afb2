#pragma once

#include "app/services/services.hpp"
#include "mail/parse/attachments.hpp"

namespace plivet::reader {

// Writes a new file, marked as downloaded, under a name that any system accepts. It never replaces one: a
// taken name gets a number.
fs::path save_attachment_file(const fs::path& folder, const Attachment& attachment);

// Fails where the system names none.
fs::path downloads_folder(const Services& services);

// Saves into the Downloads folder and answers the path. The file is opened if `open` is set and its type is
// harmless, and otherwise shown in the file manager.
std::string save_attachment(const Services& services, std::string_view account_id, std::string_view folder,
                            uint32_t uid, uint32_t part, bool open);

}  // namespace plivet::reader
