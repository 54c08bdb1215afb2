#pragma once

#include "app/services/services.hpp"

// Linking the user's own bot. Once Telegram has accepted a token and the keyring holds it, the earlier link
// is gone and `telegram-bot` is emitted with the bot's user name. The user then has five minutes to write to
// it from a private chat, which becomes the linked one.
namespace plivet::telegram {

// For a token that the user pasted. Anyone can write to a bot, so only "/start" followed by the start code of
// `assistant_status` counts. Answers the bot's user name.
std::string link_manually(const Services& services, std::string_view token);

// The address at which the maker's relay bot makes the user a new bot.
std::string start_quick_pairing(const Services& services);
// Links that bot and answers its user name, or nothing while the relay has none.
std::optional<std::string> check_quick_pairing(const Services& services);

// Also ends a linking that is under way.
void unlink(const Services& services);

}  // namespace plivet::telegram
