#include "core/conditions.hpp"

#include "support/expect.hpp"

namespace plivet::test {
namespace {

TEST(Conditions, EachKindComparesInItsOwnWay) {
  const EmailMessage mail{.account_id = "work",
                          .from = {.email = "Zoé@Mail.Acme.fr"},
                          .subject = "Votre FACTURE d'ÉTÉ",
                          .body_text = "Montant dû"};
  using enum ConditionType;
  const std::pair<Condition, bool> cases[] = {
      {{from_address, "zoé@mail.acme.FR"}, true},
      {{from_address, "zoÉ@mail.acme.fr"}, false},
      {{from_address, "zoé@mail.acme.fr "}, false},
      {{from_domain, "@@ACME.fr"}, true},
      {{from_domain, "mail.acme.fr"}, true},
      {{from_domain, "me.fr"}, false},
      {{from_domain, ""}, false},
      {{subject_contains, "facture d'été"}, true},
      {{subject_contains, "montant"}, false},
      {{body_contains, "DÛ"}, true},
      {{body_contains, ""}, true},
      {{account, "work"}, true},
      {{account, "Work"}, false},
      {{category, "invoice"}, true},
      {{category, "press"}, false},
  };
  rules::MailMatcher matcher(mail, Category::invoice);
  for (const auto& [condition, holds] : cases)
    EXPECT_EQ(matcher.matches(condition), holds) << json::write(condition);
  EXPECT_FALSE(rules::MailMatcher(mail, std::nullopt).matches({category, "invoice"}));
}

// A decoded line break, or the spaces a folded header leaves, read as one space in the list, and a wrapped
// line as the sentence it holds: a rule reads the subject and the body so.
TEST(Conditions, ASubjectAndABodyAreComparedAsTheyRead) {
  const std::string written = "Votre\r\nfacture \t d'été\u00a0n°12";
  const EmailMessage mail{.subject = written, .body_text = written};
  const std::pair<std::string_view, bool> cases[] = {
      {"votre facture d'été n°12", true},
      {"Facture  d'ÉTÉ", true},
      {"votre\nfacture", true},
      {"facture \t d'été", true},  // as written, as rules stored before read it
      {"e f", true},
      {"votrefacture", false},
      {" n°12 ", false},
  };
  rules::MailMatcher matcher(mail, std::nullopt);
  for (ConditionType type : {ConditionType::subject_contains, ConditionType::body_contains}) {
    for (const auto& [value, holds] : cases) {
      const Condition condition{type, std::string(value)};
      EXPECT_EQ(matcher.matches(condition), holds) << json::write(condition);
    }
  }
}

// Some systems send « é » as « e » and its accent, two characters that read as the one the user types.
TEST(Conditions, AnAccentedLetterMatchesInEitherOfItsForms) {
  const EmailMessage decomposed{.subject = "Votre re\u0301sume\u0301",
                                .body_text = "Cre\u0300me bru\u0302le\u0301e"};
  const EmailMessage composed{.subject = "Votre résumé", .body_text = "Crème brûlée"};
  const std::pair<const EmailMessage&, Condition> cases[] = {
      {decomposed, {ConditionType::subject_contains, "RÉSUMÉ"}},
      {decomposed, {ConditionType::body_contains, "crème brûlée"}},
      {composed, {ConditionType::subject_contains, "re\u0301sume\u0301"}},
      {composed, {ConditionType::body_contains, "bru\u0302le\u0301e"}},
  };
  for (const auto& [mail, condition] : cases)
    EXPECT_TRUE(rules::MailMatcher(mail, std::nullopt).matches(condition)) << json::write(condition);
  EXPECT_FALSE(
      rules::MailMatcher(composed, std::nullopt).matches({ConditionType::subject_contains, "resume"}));
}

}  // namespace
}  // namespace plivet::test
