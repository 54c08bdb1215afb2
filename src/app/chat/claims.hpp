#pragma once

#include "app/chat/records.hpp"

// Models like to say that they did what they did not. The steps of a turn say what really happened.
namespace plivet::chat {

// The words with which the reply claims an action that none of the steps carried out, if it does.
std::optional<std::string_view> claimed_action(std::string_view reply, const std::vector<ChatStep>& steps);

// A reply to stand in for that of a model that gives none.
std::string account_of(const std::vector<ChatStep>& steps);

}  // namespace plivet::chat
