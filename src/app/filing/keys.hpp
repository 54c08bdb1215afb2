#pragma once

#include "core/remote_folder.hpp"

namespace plivet::filing {

// "Clients / Acme", without the stray spaces that the names may carry.
std::string folder_display_path(const RemoteFolder& folder, const RemoteFolders& all);

// Equal for folder names that differ only in case, French accents, spacing, punctuation or a final "s".
std::string fold_name(std::string_view name);

// Groups senders: "@domain" for an organisation, the whole address for a free-mail user.
std::string sender_key(std::string_view address);

}  // namespace plivet::filing
