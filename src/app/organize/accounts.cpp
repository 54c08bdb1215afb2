#include "app/organize/accounts.hpp"

#include "app/store/accounts.hpp"
#include "app/store/settings.hpp"
#include "base/text.hpp"
#include "core/color.hpp"

namespace plivet::organize {

void set_account_order(Store& store, const std::vector<std::string>& ids) {
  store::set_setting(store, store::keys::account_order, ids);
}

void rename_account(Store& store, std::string_view id, std::string_view label) {
  store::update_account(store, id,
                        [&](AccountConfig& account) { account.label = account_label(label, account.email); });
}

void set_account_color(Store& store, const std::string& id, const std::optional<std::string>& color) {
  auto change = [&](store::AccountColors& colors) {
    colors.erase(id);
    if (color && is_hex_color(*color)) colors.emplace(id, text::ascii_lower(*color));
  };
  store::update_setting<store::AccountColors>(store, store::keys::account_colors, change);
}

}  // namespace plivet::organize
