#pragma once

#include <string>
#include <string_view>

#include "core/email.hpp"
#include "mail/smtp/message.hpp"

namespace plivet::smtp {

// The first address of Reply-To, else the sender's.
std::string reply_recipient(const EmailMessage& mail);

// The trimmed subject, with "Re: " or "Fwd: " before it unless it has such a prefix already.
std::string reply_subject(std::string_view subject);
std::string forward_subject(std::string_view subject);

// What ties a reply to the mail it answers: that mail's id, after those of the thread before it, which its
// References give, else its In-Reply-To. None for a mail without a Message-ID.
std::optional<ReplyIds> reply_ids(const EmailMessage& answered);

// With its angle brackets.
std::string new_message_id(std::string_view sender_address, Instant now);

// The text that stands for a forwarded mail under the user's own words, dated in the user's zone, as the
// reader showed it. It begins with this line.
std::string forward_block(const EmailMessage& forwarded, const TimeZone& zone);
inline constexpr std::string_view forward_heading = "---------- Message transféré ----------";

}  // namespace plivet::smtp
