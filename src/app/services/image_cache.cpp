#include "app/services/image_cache.hpp"

namespace plivet {

namespace {

constexpr std::size_t max_bytes = std::size_t{64} << 20;

}  // namespace

std::optional<ImageCache::DataUrl> ImageCache::find(const std::string& address) {
  auto contents = contents_.lock();
  auto found = contents->images.find(address);
  if (found == contents->images.end()) return std::nullopt;
  return found->second;
}

void ImageCache::insert(const std::string& address, DataUrl image) {
  const std::size_t cost = address.size() + (image ? image->size() : 0);
  auto contents = contents_.lock();
  if (contents->bytes + cost > max_bytes) *contents = {};
  contents->bytes += cost;
  contents->images.insert_or_assign(address, std::move(image));
}

}  // namespace plivet
