#include "core/account.hpp"

#include "base/text.hpp"

namespace plivet {
namespace {

constexpr std::size_t longest_label = 40;

}  // namespace

std::string account_label(std::string_view label, std::string_view email) {
  const std::string_view kept = text::first_chars(text::trim(label), longest_label);
  return std::string(kept.empty() ? email : kept);
}

}  // namespace plivet
