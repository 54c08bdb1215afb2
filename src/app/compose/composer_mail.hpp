#pragma once

#include "app/store/store.hpp"

// Which inbox mail the reply composer answers.
namespace plivet::compose {

// The reply composer names its mail by the UID that it had when the composer opened and by its Message-ID.
// Given the Message-ID, what it does goes to that mail under the UID that it has now, and a server that has
// numbered the inbox afresh since, and given the UID to another mail, makes it fail rather than answer the
// other mail. Without it, the mail is the one under the UID.
using MessageId = std::optional<std::string>;

// What became of the reply, which the failure tells after saying that the inbox was renumbered.
inline constexpr std::string_view reply_not_kept =
    "elle n'est plus gardée. Copie-la, relève le compte, puis rouvre le mail.";
inline constexpr std::string_view reply_not_sent =
    "rien n'est parti. Copie-la, relève le compte, puis rouvre le mail.";
inline constexpr std::string_view reply_not_written =
    "rien n'a été rédigé. Relève le compte, puis rouvre le mail.";

// The UID under which the inbox keeps the composer's mail now; in another folder, the UID given. Once the
// inbox is numbered afresh, the mail has none until it is stored again, and the composer's UID may already be
// another mail's, or become one: this then fails with `outcome`.
uint32_t composer_mail_uid(Store& store, const std::string& account_id,
                           const std::optional<std::string>& folder, uint32_t uid,
                           const MessageId& message_id, std::string_view outcome);

}  // namespace plivet::compose
