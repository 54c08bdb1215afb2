#pragma once

#include "app/compose/outgoing.hpp"

// Drafts in the server's drafts folder, where every mail program sees them.
namespace plivet::compose {

// Both answer the name of the drafts folder. The draft that the mail replaces goes to the bin, and only once
// the new one is saved; so does the copy kept earlier of a reply to the mail that it answers, whose new copy
// is remembered in its place.
std::string compose_draft(const Services& services, Compose mail);
std::string save_draft_to_server(const Services& services, OutgoingMail mail);

// The blind copies of a draft, which the mail record of the drafts folder does not hold, for the composer to
// show when the draft is reopened.
std::vector<Address> draft_bcc(const Services& services, const std::string& account_id,
                               const std::string& folder, uint32_t uid);

// Once a reply has left, moves to the bin the copy of it that the page kept in Drafts while it was being
// written, if there is one.
void discard_kept_reply(const Services& services, const std::string& account_id, const ForwardOf& answered);

// The bin where a draft of `folder` goes. Refuses any folder that is not a drafts folder, and an account
// without a bin, before anything is done.
std::string bin_for_draft(const Services& services, const std::string& account_id, const std::string& folder);

// Moves a draft to the bin, refusing as `bin_for_draft` does. A draft that has left the folder meanwhile is
// passed over.
void discard_draft(const Services& services, const std::string& account_id, const std::string& folder,
                   uint32_t uid);

}  // namespace plivet::compose
