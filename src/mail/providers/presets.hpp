#pragma once

#include "core/account.hpp"

// The servers of the providers that Plivet knows by heart.
namespace plivet::providers {

enum class UsernameForm { address, local_part };

struct ProviderPreset {
  ServerConfig imap;
  ServerConfig smtp;
  UsernameForm username_form = UsernameForm::address;
  // An unsure preset serves only when nothing on the network knows better.
  bool sure = true;
  std::optional<OAuthProvider> oauth;
};

// For the exact domain of an address, in any case.
std::optional<ProviderPreset> builtin_preset(std::string_view domain);

// For the host that receives a domain's mail.
std::optional<ProviderPreset> preset_for_mx_host(std::string_view host);

ProviderPreset oauth_preset(OAuthProvider provider);

AccountConfig account_from_preset(const ProviderPreset& preset, std::string_view address);

AccountConfig oauth_account(OAuthProvider provider, std::string_view address);

}  // namespace plivet::providers
