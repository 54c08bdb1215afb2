#include "core/account.hpp"
#include "core/assistant_settings.hpp"
#include "core/compose.hpp"
#include "core/mail_row.hpp"
#include "core/preset.hpp"
#include "support/expect.hpp"
#include "support/files.hpp"

namespace plivet::test {
namespace {

// The text as it is written back, or why it cannot be read.
template <class T>
std::string rewritten(std::string_view text) {
  try {
    return json::write(json::read<T>(text));
  } catch (const json::ReadError& error) {
    return error.what();
  }
}

using Cases = std::initializer_list<std::pair<std::string_view, std::string_view>>;

template <class T>
void expect_rewritten(Cases cases) {
  for (const auto& [text, expected] : cases) EXPECT_EQ(rewritten<T>(text), expected) << text;
}

template <class T>
void expect_unchanged(std::string_view text) {
  EXPECT_EQ(rewritten<T>(text), text);
}

TEST(Records, MailKeepsItsKeysAndFillsTheMissingOnes) {
  expect_unchanged<EmailMessage>(
      R"({"id":"7","account_id":"a","message_id":"m@x","in_reply_to":null,"references":["r@x"],)"
      R"("from":{"name":"Zoé","email":"z@x"},"to":[{"name":null,"email":"me@x"}],"cc":[],"subject":"\"Été\"",)"
      R"("date":"2024-03-05T08:07:09.250Z","headers":[["List-Id","l"]],"body_text":"a\nb","has_attachments":true})");
  expect_rewritten<EmailMessage>({
      {R"({"id":"7","account_id":"a","from":{"email":"z@x"},"subject":"","date":"2024-03-05T08:07:09+02:00",)"
       R"("body_text":"","later":{"a":[]}})",
       R"({"id":"7","account_id":"a","message_id":null,"in_reply_to":null,"references":[],)"
       R"("from":{"name":null,"email":"z@x"},"to":[],"cc":[],"subject":"","date":"2024-03-05T06:07:09Z",)"
       R"("headers":[],"body_text":"","has_attachments":false})"},
      {R"({"id":"7","account_id":"a","from":{"email":"z@x"},"Subject":""})", "missing field `subject`"},
      {R"({"references":null})", "invalid type: null, expected a sequence"},
      {R"({"date":"yesterday"})", R"(invalid value: "yesterday", expected an RFC 3339 date)"},
  });
}

TEST(Records, ListedMailOmitsOnlyItsFolder) {
  MailRow row{.uid = 7};
  EXPECT_THAT(json::write(row),
              testing::EndsWith(
                  R"("classification":null,"summary":null,"needs_reply":false,"model":null,"signals":[],)"
                  R"("replied":false,"flagged":false,"starred":false,"forced_bucket":null,"forced_by":null,)"
                  R"("choice":{"bucket":null,"category":null,"folder_id":null},"folder_id":null,)"
                  R"("folder_by":null,"preset":null,"from_me":false})"));
  row.folder = "Sent";
  EXPECT_THAT(json::write(row), testing::EndsWith(R"("from_me":false,"folder":"Sent"})"));
}

TEST(Records, AccountOmitsAnAbsentSenderNameButNotAnAbsentProvider) {
  const std::string common =
      R"({"id":"a","label":"Pro","email":"me@x","username":"me","imap":{"host":"i","port":993,"security":"tls"},)"
      R"("smtp":{"host":"s","port":587,"security":"start_tls"})";
  expect_unchanged<AccountConfig>(common + R"(,"sender_name":"Zoé","oauth":"google"})");
  EXPECT_EQ(rewritten<AccountConfig>(common + R"(,"sender_name":null})"), common + R"(,"oauth":null})");
}

TEST(Records, VerdictAndItsAction) {
  expect_unchanged<Classification>(
      R"({"category":"newsletter","importance":"low","confidence":0.85,"reasons":[],)"
      R"("source":"rules","action":{"type":"move_to","folder":"Lecture"}})");
  expect_rewritten<SuggestedAction>({
      {R"({"template_id":"t","type":"draft_reply"})", R"({"type":"draft_reply","template_id":"t"})"},
      {R"({"type":"flag","folder":1})", R"({"type":"flag"})"},
      {R"(["move_to","RH"])", R"({"type":"move_to","folder":"RH"})"},
      {R"({"type":"move_to"})", "missing field `folder`"},
      {R"({"type":"flag","type":"flag"})", "duplicate field `type`"},
      {R"(["move_to"])", "invalid length 0, expected struct variant SuggestedAction::MoveTo with 1 element"},
      {"[]", "missing field `type`"},
      {R"("none")", R"(invalid type: string "none", expected internally tagged enum SuggestedAction)"},
  });
}

TEST(Records, RuleAndItsConditions) {
  expect_rewritten<Preset>({
      {R"({"id":"p","name":"n","enabled":true,"matches":3})",
       R"({"id":"p","name":"n","enabled":true,"description":"","conditions":[],"instructions":"",)"
       R"("importance":null,"action":null,"safety":"observation","bucket":null,"category":null,"folder_id":null})"},
      {R"({"enabled":true})", "missing field `id`"},
      {R"({"safety":null})", "invalid type: null, expected string or map"},
      {R"({"bucket":"Spam"})", "unknown variant `Spam`, expected one of `answer`, `check`, `filed`, `spam`"},
      {R"(["p","n",true,""])", "invalid length 6, expected struct Preset with 12 elements"},
  });
  expect_rewritten<Condition>({
      {R"({"value":"x.fr","type":"from_domain"})", R"({"type":"from_domain","value":"x.fr"})"},
      {R"(["category","press"])", R"({"type":"category","value":"press"})"},
      {R"({"type":"account"})", "missing field `value`"},
      {"3", "invalid type: integer `3`, expected adjacently tagged enum Condition"},
  });
  EXPECT_THAT(rewritten<Condition>(R"({"type":"category","value":"Press"})"),
              StartsWith("unknown variant `Press`"));
}

TEST(Records, AssistantSettingsAndTheirSchedule) {
  EXPECT_EQ(
      json::write(AssistantSettings{}),
      R"({"schedule_enabled":false,"schedule":{"slots":["08:00:00","12:30:00","18:00:00"],)"
      R"("days":["Mon","Tue","Wed","Thu","Fri"]},"provider_id":"openrouter_free","fallback_provider_id":null,)"
      R"("auto_check_minutes":10,"notify_important":true,"telegram_chat":null})");
  expect_rewritten<Schedule>({
      {R"({"days":["SUNDAY","tue","tue"],"slots":["7:30","23:59:59.25","00:00:00.000001"]})",
       R"({"slots":["07:30:00","23:59:59.250","00:00:00.000001"],"days":["Sun","Tue","Tue"]})"},
      {R"({"slots":[],"days":["Tues"]})", "short or long weekday names expected"},
      {"{}", "missing field `slots`"},
  });
  for (std::string_view time : {"24:00", "08:60", "08", "08:00.5", "08:00:00.", "-1:00", "08:00:00:00", ""}) {
    EXPECT_FALSE(TimeOfDay::parse(time)) << time;
  }
}

TEST(Records, ComposedMailNeedsOnlyFourKeys) {
  auto mail =
      json::read<Compose>(R"({"account_id":"a","to":"x@y","subject":"","body":"","draft":["Drafts",4]})");
  EXPECT_EQ(mail.draft, (ForwardOf{"Drafts", 4}));
  EXPECT_EQ(mail.signature, std::nullopt);
  EXPECT_EQ(rewritten<Compose>(R"({"account_id":"a","to":"x@y","body":""})"), "missing field `subject`");
}

TEST(Records, AddressListsAreCutAtEveryComma) {
  EXPECT_THAT(split_addresses(R"("Dupont, Zoé" <ZOÉ@x.fr>,  B@y ,, >c@z<, nobody,)"),
              ElementsAre("zoé@x.fr", "b@y", ">c@z<"));
}

struct ShownSenderCase {
  std::optional<std::string> name;
  std::string email;
  std::string shown;
};
PLIVET_RECORD(ShownSenderCase, name, email, shown)

TEST(Records, ASenderIsShownByItsAddressWhereItsNameHoldsAnother) {
  auto cases =
      json::read<std::vector<ShownSenderCase>>(read_file(tests_path("data/shown_sender_cases.json")));
  ASSERT_THAT(cases, Not(IsEmpty()));
  for (const auto& [name, email, shown] : cases)
    EXPECT_EQ((Address{name, email}.shown_name()), shown) << email;
}

}  // namespace
}  // namespace plivet::test
