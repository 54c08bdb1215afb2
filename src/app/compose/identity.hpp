#pragma once

#include "app/services/services.hpp"
#include "core/account.hpp"
#include "mail/signature/signature.hpp"
#include "mail/smtp/message.hpp"

// How an account presents itself: its sender name and its signature.
namespace plivet::compose {

// A blank name brings back the default one.
void set_sender_name(Store& store, const std::string& account_id, std::string_view name);

signature::Sanitized preview_signature(std::string_view html);

// Answers what was stored, which is sanitised.
SignatureSettings set_signature(Store& store, const std::string& account_id, std::string_view html,
                                bool new_mail, bool replies);

// What goes under a mail, if anything. Without a `choice`, the settings decide.
std::optional<smtp::Signature> signature_for(Store& store, const std::string& account_id, bool is_reply,
                                             std::optional<bool> choice);

}  // namespace plivet::compose
