#include "app/services/message_cache.hpp"

#include "base/lists.hpp"

namespace plivet {

namespace {

constexpr std::size_t capacity = 24;

}  // namespace

MessageCache::Raw MessageCache::find(const Key& key) {
  auto entries = newest_first_.lock();
  const Entry* entry = find_by(*entries, &Entry::key, key);
  return entry ? entry->raw : nullptr;
}

void MessageCache::insert(Key key, Raw raw) {
  auto entries = newest_first_.lock();
  std::erase_if(*entries, [&](const Entry& entry) { return entry.key == key; });
  entries->push_front({std::move(key), std::move(raw)});
  if (entries->size() > capacity) entries->pop_back();
}

void MessageCache::forget_account(std::string_view account_id) {
  std::erase_if(*newest_first_.lock(),
                [&](const Entry& entry) { return entry.key.account_id == account_id; });
}

}  // namespace plivet
