#pragma once

#include "mail/imap/session.hpp"

struct mailimap;
struct mailimap_msg_att;

// What libetpan parsed, as our own types.
namespace plivet::imap {

std::vector<std::string> capabilities_in(const mailimap& answer);
std::vector<folders::ListedFolder> folders_in(const mailimap& answer);
FolderCounts counts_in(const mailimap& answer);
OpenedFolder opened_folder_in(const mailimap& answer);
Uids search_hits_in(const mailimap& answer);

// Nothing when the FETCH response lacks the UID or the text that was asked for.
std::optional<FetchedMail> fetched_body(const mailimap_msg_att& answer, Fetch what);
uint32_t sequence_number_of(const mailimap_msg_att& answer);

}  // namespace plivet::imap
