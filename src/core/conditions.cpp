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
// kept, so that it still holds wherever it held as written.
std::string as_shown(std::string_view whole) {
  std::string shown;
  bool in_space = false;
  for (std::size_t position = 0; position < whole.size();) {
    const char32_t character = text::next_char(whole, position);
    if (text::is_space(character)) {
      if (!std::exchange(in_space, true)) shown += ' ';
      continue;
    }
    in_space = false;
    text::append_char(shown, character);
  }
  return shown;
}

bool contains_as_shown(std::string_view whole, std::optional<std::string>& lowered, std::string_view piece) {
  if (!lowered) lowered = text::lower(as_shown(whole));
  return text::contains(*lowered, text::lower(as_shown(piece)));
}

}  // namespace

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
      return contains_as_shown(mail_.subject, lower_subject_, condition.value);
    case ConditionType::body_contains:
      return contains_as_shown(mail_.body_text, lower_body_, condition.value);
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
