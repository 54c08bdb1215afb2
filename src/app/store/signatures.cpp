#include "app/store/signatures.hpp"

#include "app/store/settings.hpp"
#include "base/text.hpp"
#include "mail/signature/signature.hpp"

namespace plivet::store {

SignatureSettings signature_settings(Store& store, std::string_view account_id) {
  if (auto saved = get_setting<SignatureSettings>(store, keys::signature(account_id))) return *saved;
  auto plain = text::non_blank(get_text_setting(store, keys::plain_signature(account_id)));
  if (!plain) return {};
  return {.html = signature::text_to_html(*plain), .text = *plain};
}

void save_signature(Store& store, std::string_view account_id, const SignatureSettings& signature) {
  store.transaction([&] {
    set_setting(store, keys::signature(account_id), signature);
    set_setting(store, keys::plain_signature(account_id), signature.text);
  });
}

}  // namespace plivet::store
