#include "core/conditions.hpp"

#include <algorithm>
#include <utility>

#include "base/text.hpp"

namespace plivet::rules {
namespace {

bool is_under_domain(std::string_view address, std::string_view wanted) {
  wanted = text::trim_start_chars(wanted, U"@");
  return ('.' + text::lower(email_domain(address))).ends_with('.' + text::lower(wanted));
}

// A subject is read as the list shows it, and a body as it reads, where a line break or a run of spaces is
// one space: a wrapped line reads as the sentence it holds. The rule's text is read the same way, its ends
// kept, so that it still holds wherever it held as written. A listing may read so every body it holds: ASCII,
// most of a body, is taken a byte at a time.
std::string as_shown(std::string_view whole) {
  std::string shown;
  shown.reserve(whole.size());
  bool in_space = false;
  auto add_space = [&] {
    if (!std::exchange(in_space, true)) shown += ' ';
  };
  for (std::size_t position = 0; position < whole.size();) {
    if (const auto byte = static_cast<unsigned char>(whole[position]); byte < 0x80) {
      ++position;
      if (text::is_ascii_space(byte)) {
        add_space();
      } else {
        in_space = false;
        shown += static_cast<char>(byte);
      }
      continue;
    }
    const char32_t character = text::next_char(whole, position);
    if (text::is_space(character)) {
      add_space();
    } else {
      in_space = false;
      text::append_char(shown, character);
    }
  }
  return shown;
}

}  // namespace

// A piece without a space is found in the text as written wherever it is found in the text as shown, and a
// long body is then read only once.
bool MailMatcher::Readings::contain(std::string_view whole, std::string_view piece) {
  const std::string wanted = text::lower_composed(as_shown(piece));
  const bool spaced = text::contains(wanted, " ");
  std::optional<std::string>& reading = spaced ? shown : written;
  if (!reading) reading = spaced ? text::lower_composed(as_shown(whole)) : text::lower_composed(whole);
  return text::contains(*reading, wanted);
}

std::string_view email_domain(std::string_view address) {
  auto halves = text::split_last(address, "@");
  return halves ? halves->second : "";
}

SuggestedAction default_action(Category category) {
  switch (category) {
    case Category::spam:
      return {ActionType::quarantine};
    case Category::newsletter:
      return {ActionType::move_to, "Lecture"};
    case Category::invoice:
      return {ActionType::move_to, "Compta"};
    case Category::recruitment:
      return {ActionType::move_to, "RH"};
    case Category::cold_outreach:
    case Category::quote_request:
    case Category::collaboration:
      return {ActionType::draft_reply, std::string(id_of(category))};
    case Category::follow_up_reminder:
    case Category::expected_reply:
      return {ActionType::flag};
    default:
      return {};
  }
}

bool MailMatcher::matches(const Condition& condition) {
  switch (condition.type) {
    case ConditionType::from_address:
      return text::equals_ignore_ascii_case(mail_.from.email, condition.value);
    case ConditionType::from_domain:
      return is_under_domain(mail_.from.email, condition.value);
    case ConditionType::subject_contains:
      return subject_.contain(mail_.subject, condition.value);
    case ConditionType::body_contains:
      return body_.contain(mail_.body_text, condition.value);
    case ConditionType::account:
      return mail_.account_id == condition.value;
    case ConditionType::category:
      return category_ && id_of(*category_) == condition.value;
  }
  return false;
}

bool MailMatcher::matches_all(const std::vector<Condition>& conditions) {
  return std::all_of(conditions.begin(), conditions.end(),
                     [this](const Condition& condition) { return matches(condition); });
}

}  // namespace plivet::rules
