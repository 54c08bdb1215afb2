#pragma once

#include "app/services/services.hpp"
#include "mail/parse/attachments.hpp"

namespace plivet {

struct MessageContent {
  std::optional<std::string> html;  // absent for a mail in plain text
  bool remote_images = false;       // whether asking again with images could show more
  std::vector<AttachmentInfo> attachments;
};
PLIVET_RECORD(MessageContent, html, remote_images, attachments)

}  // namespace plivet

namespace plivet::reader {

// A mail ready for the reading pane: sanitised, with every picture embedded. No other server than the
// account's is contacted unless `with_images` is set.
MessageContent message_content(const Services& services, std::string_view account_id, std::string_view folder,
                               uint32_t uid, std::optional<bool> with_images);

}  // namespace plivet::reader
