#include "app/reader/data_urls.hpp"

#include <fmt/core.h>

#include "base/encoding.hpp"

namespace plivet::images {

std::string data_url(std::string_view mime_type, std::string_view bytes) {
  return fmt::format("data:{};base64,{}", mime_type, base64_encode(bytes));
}

bool EmbeddingBudget::take(std::string_view picture) {
  if (picture.size() > bytes_left_) return false;
  bytes_left_ -= picture.size();
  return true;
}

void Splicer::replace(std::string_view piece, std::string_view replacement) {
  const auto before = static_cast<std::size_t>(piece.data() - rest_.data());
  copy_.append(rest_.substr(0, before)).append(replacement);
  rest_.remove_prefix(before + piece.size());
}

std::string Splicer::finish() {
  return std::move(copy_.append(rest_));
}

}  // namespace plivet::images
