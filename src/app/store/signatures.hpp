#pragma once

#include "app/store/store.hpp"
#include "core/account.hpp"

namespace plivet::store {

// Never fails: falls back on the plain-text signature of earlier versions, then on an empty one.
SignatureSettings signature_settings(Store& store, std::string_view account_id);

// Also saves the plain text where earlier versions read it.
void save_signature(Store& store, std::string_view account_id, const SignatureSettings& signature);

}  // namespace plivet::store
