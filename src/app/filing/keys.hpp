#pragma once

#include "core/remote_folder.hpp"

namespace plivet::filing {

// "Clients / Acme", without the stray spaces that the names may carry.
std::string folder_display_path(const RemoteFolder& folder, const RemoteFolders& all);

// Equal for folder names that differ only in case, French accents, spacing, punctuation or a final "s".
std::string fold_name(std::string_view name);

// Groups senders: "@domain" for an organisation, the whole address for a free-mail user.
std::string sender_key(std::string_view address);

// Whether mail filed in a folder of this role tells where its sender's mail goes: mail put in a bin is mail
// to be rid of, and the Sent and Drafts folders hold the user's own.
inline bool holds_senders_mail(std::optional<FolderRole> role) {
  return !is_bin(role) && role != FolderRole::sent && role != FolderRole::drafts;
}

}  // namespace plivet::filing
