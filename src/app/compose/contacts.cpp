#include "app/compose/contacts.hpp"

#include <map>

#include "app/store/accounts.hpp"
#include "app/store/correspondents.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::compose {
namespace {

constexpr std::size_t max_contacts = 400;

struct Contact {
  Address address;
  std::size_t mails = 0;
};

bool takes_no_reply(std::string_view address) {
  return text::contains_any(address, {"noreply", "no-reply", "ne-pas-repondre"});
}

}  // namespace

std::vector<Address> known_contacts(Store& store) {
  const std::vector<std::string> own_addresses = store::account_addresses(store);
  std::map<std::string, Contact> by_address;
  for (Address& met : store::list_correspondents(store)) {
    std::string email = text::lower(met.email);
    if (email == unknown_sender || contains(own_addresses, email) || takes_no_reply(email)) continue;
    Contact& contact = by_address[email];
    if (contact.mails++ == 0) contact.address.email = email;
    if (!contact.address.name && met.name && !text::is_blank(*met.name))
      contact.address.name = std::move(met.name);
  }

  std::vector<Contact> contacts = mapped(by_address, [](const auto& entry) { return entry.second; });
  std::ranges::stable_sort(contacts, std::greater(), &Contact::mails);
  keep_first(contacts, max_contacts);
  return mapped(contacts, &Contact::address);
}

}  // namespace plivet::compose
