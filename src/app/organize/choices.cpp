#include "app/organize/choices.hpp"

#include "app/store/accounts.hpp"
#include "app/store/decisions.hpp"

namespace plivet::organize {

void set_mail_choice(Store& store, const std::string& account_id, uint32_t uid, const Choice& choice) {
  if (choice == Choice{}) return store::set_mail_choice(store, account_id, uid, choice);
  // A view left open on a removed account would otherwise sort the mail that the address, added again, keeps
  // under that UID.
  store.transaction([&] {
    store::require_account_exists(store, account_id);
    store::set_mail_choice(store, account_id, uid, choice);
  });
}

}  // namespace plivet::organize
