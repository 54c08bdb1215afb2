#pragma once

#include "app/compose/outgoing.hpp"

// Drafts in the server's drafts folder, where every mail program sees them.
namespace plivet::compose {

// Both answer the name of the drafts folder. The draft that the mail replaces goes to the bin, and only once
// the new one is saved.
std::string compose_draft(const Services& services, Compose mail);
std::string save_draft_to_server(const Services& services, OutgoingMail mail);

// Moves a draft to the bin. Refuses any mail that is not in a drafts folder.
void discard_draft(const Services& services, const std::string& account_id, const std::string& folder,
                   uint32_t uid);

}  // namespace plivet::compose
