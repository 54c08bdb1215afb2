#include "app/accounts/import.hpp"

#include "app/store/accounts.hpp"
#include "base/lists.hpp"

namespace plivet::accounts {

std::vector<ImportCandidate> scan_imports(const Services& services) {
  std::vector<std::string> taken_ids = mapped(store::list_accounts(services.store), &AccountConfig::id);
  std::vector<ImportCandidate> candidates;
  auto offer = [&](ImportSource source, std::vector<AccountConfig> found) {
    for (AccountConfig& account : found) {
      if (contains(taken_ids, account.id)) continue;
      taken_ids.push_back(account.id);
      // Another program's name for the account may be long or blank where this one's may not.
      account.label = account_label(account.label, account.email);
      candidates.push_back({source, std::move(account)});
    }
  };
  offer(ImportSource::outlook_classic, scan_outlook(services.platform.registry));
  offer(ImportSource::thunderbird, scan_thunderbird(services.platform.folders));
  return candidates;
}

}  // namespace plivet::accounts
