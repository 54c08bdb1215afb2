#include "app/about/versions.hpp"

#include <variant>

#include "base/error.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::about {
namespace {

// The members are in the order of precedence, and numbers sort before words.
struct SemanticVersion {
  using Identifier = std::variant<uint64_t, std::string_view>;

  std::vector<uint64_t> numbers;
  bool released;
  std::vector<Identifier> pre_release;

  auto operator<=>(const SemanticVersion&) const = default;
};

SemanticVersion::Identifier to_identifier(std::string_view piece) {
  if (auto number = text::parse_integer<uint64_t>(piece)) return *number;
  return piece;
}

SemanticVersion parse_version(std::string_view version) {
  std::string_view without_build = version.substr(0, version.find('+'));
  auto halves = text::split_first(without_build, "-");
  auto numbers = mapped(text::split(halves ? halves->first : without_build, "."),
                        [](std::string_view piece) { return text::parse_integer<uint64_t>(piece); });
  if (numbers.size() != 3 || contains(numbers, std::nullopt))
    fail("numéro de version illisible : « {} »", version);

  SemanticVersion parsed{.numbers = {*numbers[0], *numbers[1], *numbers[2]}, .released = !halves};
  if (halves) parsed.pre_release = mapped(text::split(halves->second, "."), to_identifier);
  return parsed;
}

}  // namespace

std::string_view without_leading_v(std::string_view version) {
  return text::trim_start_chars(version, U"v");
}

std::vector<uint64_t> version_parts(std::string_view version) {
  const std::string dotted = text::translate(without_leading_v(text::trim(version)), U"-+", U"..");
  auto parts = mapped(text::split(dotted, "."), [](std::string_view piece) {
    return text::parse_integer<uint64_t>(piece).value_or(0);
  });
  keep_first(parts, 3);
  return parts;
}

bool is_newer(std::string_view candidate, std::string_view current) {
  return parse_version(candidate) > parse_version(current);
}

}  // namespace plivet::about
