#include "app/organize/stars.hpp"

#include "app/store/accounts.hpp"
#include "app/store/decisions.hpp"

namespace plivet::organize {

void set_star(Store& store, const std::string& account_id, const std::optional<std::string>& folder,
              uint32_t uid, bool starred) {
  if (!starred) return store::set_star(store, account_id, folder, uid, false);
  // A view left open on a removed account would otherwise star the mail that the address, added again, keeps
  // under that UID.
  store.transaction([&] {
    store::require_account_exists(store, account_id);
    store::set_star(store, account_id, folder, uid, true);
  });
}

}  // namespace plivet::organize
