#pragma once

#include "ai/provider.hpp"
#include "core/email.hpp"
#include "core/replies.hpp"

namespace plivet::ai::reply {

// Has the model write the body of a reply on behalf of `user_name`. The draft is never empty nor cut
// short. Throws AiError.
std::string generate_reply(const Provider& provider, std::string_view user_name, const EmailMessage& mail,
                           const ReplyContext& context, std::optional<Category> category,
                           const std::optional<std::string>& instruction);

}  // namespace plivet::ai::reply
