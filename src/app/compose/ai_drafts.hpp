#pragma once

#include "ai/provider.hpp"
#include "app/compose/composer_mail.hpp"
#include "app/services/services.hpp"
#include "core/account.hpp"
#include "core/mail_row.hpp"
#include "core/replies.hpp"

// Replies written by the language model. Nothing here stores anything.
namespace plivet::compose {

// For the reply composer, which names its mail by `message_id` too (composer_mail.hpp).
std::string draft_reply(const Services& services, const std::string& account_id, uint32_t uid,
                        const std::string& provider_id, const std::optional<std::string>& instruction,
                        const std::optional<std::string>& folder, const MessageId& message_id = {});

// The same for a mail and a provider that are at hand.
std::string draft_reply_with(const Services& services, const Provider& provider, const AccountConfig& account,
                             const MailRow& mail, const std::optional<std::string>& instruction);

// The account's label if it is a name, else words made from its address. May be empty.
std::string sender_display_name(const AccountConfig& account);

}  // namespace plivet::compose
