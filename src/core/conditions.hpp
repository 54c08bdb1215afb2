#pragma once

#include "core/email.hpp"
#include "core/preset.hpp"

namespace plivet::rules {

// What follows the last at sign; empty when there is none.
std::string_view email_domain(std::string_view address);

// What a category suggests when no rule says otherwise.
SuggestedAction default_action(Category category);

// Tests conditions against one mail, which must outlive it. The subject and the body are compared in any
// case, an accented letter in either of its forms, each run of white space as one space; however many it
// tests, it reads each of them at most once as written and once as shown. Without a category, no `category`
// condition holds.
class MailMatcher {
 public:
  MailMatcher(const EmailMessage& mail, std::optional<Category> category)
      : mail_(mail), category_(category) {}

  bool matches(const Condition& condition);
  // True of an empty list.
  bool matches_all(const std::vector<Condition>& conditions);
  // False of a preset that is disabled or has no condition.
  bool selects(const Preset& preset) {
    return preset.enabled && !preset.conditions.empty() && matches_all(preset.conditions);
  }

 private:
  const EmailMessage& mail_;
  std::optional<Category> category_;
  // A subject or a body in lower case, as written and as shown, each read when first needed.
  struct Readings {
    std::optional<std::string> written;
    std::optional<std::string> shown;
    bool contain(std::string_view whole, std::string_view piece);
  };
  Readings subject_;
  Readings body_;
};

}  // namespace plivet::rules
