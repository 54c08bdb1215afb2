#pragma once

#include "app/services/message_cache.hpp"
#include "app/services/services.hpp"

namespace plivet::reader {

// The whole mail, straight from the server, which does not mark it as seen.
std::string fetch_raw_message(const Services& services, std::string_view account_id, std::string_view folder,
                              uint32_t uid);

// The same through the cache. The folder may also be ":sent", for the account's Sent folder.
MessageCache::Raw load_raw_message(const Services& services, std::string_view account_id,
                                   std::string_view folder, uint32_t uid);

}  // namespace plivet::reader
