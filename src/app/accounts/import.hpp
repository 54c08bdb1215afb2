#pragma once

#include "app/services/services.hpp"
#include "core/account.hpp"

namespace plivet {

PLIVET_ENUM(ImportSource, outlook_classic, thunderbird)

struct ImportCandidate {
  ImportSource source = ImportSource::thunderbird;
  AccountConfig account;
};
PLIVET_RECORD(ImportCandidate, source, account)

// Finds the IMAP accounts of other mail programs. No password is read, and whatever is missing or cannot be
// read only leaves an account out.
namespace accounts {

// Each address once, without those that Plivet already has.
std::vector<ImportCandidate> scan_imports(const Services& services);

std::vector<AccountConfig> scan_outlook(const platform::Registry& registry);
std::vector<AccountConfig> scan_thunderbird(const platform::Folders& folders);

}  // namespace accounts
}  // namespace plivet
