#include "core/conditions.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace plivet::rules {
namespace {

bool is_under_domain(std::string_view address, std::string_view wanted) {
  wanted = text::trim_start_chars(wanted, U"@");
  return ('.' + text::lower(email_domain(address))).ends_with('.' + text::lower(wanted));
}

bool contains_in_any_case(std::string_view whole, std::optional<std::string>& lowered,
                          std::string_view piece) {
  if (!lowered) lowered = text::lower(whole);
  return text::contains(*lowered, text::lower(piece));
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
      return contains_in_any_case(mail_.subject, lower_subject_, condition.value);
    case ConditionType::body_contains:
      return contains_in_any_case(mail_.body_text, lower_body_, condition.value);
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
