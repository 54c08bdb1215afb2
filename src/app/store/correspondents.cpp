#include "app/store/correspondents.hpp"

#include "app/store/settings.hpp"
#include "base/lists.hpp"

namespace plivet::store {
namespace {

// The few keys of a stored mail that are worth decoding here.
struct Parties {
  Address from;
  std::vector<Address> to;
  std::vector<Address> cc;
};
PLIVET_RECORD(Parties, from, (to, defaulted), (cc, defaulted))

void for_each_mail(Store& store, std::string_view account_id, std::string_view folder,
                   const std::function<void(Parties)>& visit) {
  for (const std::string& mail : store.query_readable<std::string>(
           "SELECT email FROM messages WHERE account_id = ?1 AND folder = ?2", account_id, folder)) {
    if (auto parties = json::try_read<Parties>(mail)) visit(std::move(*parties));
  }
}

}  // namespace

std::vector<Address> list_correspondents(Store& store) {
  std::vector<Address> addresses;
  for (const std::string& account_id : store.query<std::string>("SELECT DISTINCT account_id FROM messages")) {
    for_each_mail(store, account_id, inbox_folder,
                  [&](Parties mail) { addresses.push_back(std::move(mail.from)); });
    auto sent_folder = get_text_setting(store, keys::sent_folder(account_id));
    if (!sent_folder || *sent_folder == inbox_folder) continue;
    for_each_mail(store, account_id, *sent_folder, [&](Parties mail) {
      append(addresses, std::move(mail.to));
      append(addresses, std::move(mail.cc));
    });
  }
  return addresses;
}

}  // namespace plivet::store
