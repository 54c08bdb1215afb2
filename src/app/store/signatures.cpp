#include "app/store/signatures.hpp"

#include "app/store/settings.hpp"
#include "base/text.hpp"

namespace plivet::store {

SignatureSettings signature_settings(Store& store, std::string_view account_id) {
  if (auto signature = get_setting<SignatureSettings>(store, keys::signature(account_id))) return *signature;
  auto plain = text::non_blank(get_text_setting(store, keys::plain_signature(account_id)));
  if (!plain) return {};
  return {.html = text::replace_all(text::escape_html(*plain), "\n", "<br>"), .text = *plain};
}

void save_signature(Store& store, std::string_view account_id, const SignatureSettings& signature) {
  store.transaction([&] {
    set_setting(store, keys::signature(account_id), signature);
    set_setting(store, keys::plain_signature(account_id), signature.text);
  });
}

}  // namespace plivet::store
