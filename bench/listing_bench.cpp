#include "app/mailbox/listings.hpp"
#include "app/store/accounts.hpp"
#include "app/store/decisions.hpp"
#include "app/store/listing.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/presets.hpp"
#include "app/store/triage.hpp"
#include "app/tools/executor.hpp"
#include "base/process.hpp"
#include "corpus.hpp"
#include "harness.hpp"
#include "mail/parse/message.hpp"
#include "support/test_app.hpp"

namespace plivet::bench {
namespace {

constexpr uint32_t listed = 5000;
constexpr const char* account = "me";

// A synchronisation fetches the header and the first 16 KiB of the text.
std::string_view preview_of(std::string_view raw) {
  return raw.substr(0, raw.find("\n\n") + (16 << 10));
}

std::vector<EmailMessage> parsed_mails() {
  std::vector<EmailMessage> mails;
  for (const std::string& raw : real_mails(listed)) {
    mails.push_back(
        value_or_fail(parse::parse_listing_message(preview_of(raw), account, "", {}), "unreadable mail"));
  }
  return mails;
}

// A sorted inbox, with some rules, that repeats the mails to hold `count`. The newest has the highest UID.
struct Inbox : test::TestApp {
  Inbox(const std::vector<EmailMessage>& mails, uint32_t count) {
    store::save_account(store, {.id = account, .email = "me@example.org"});
    store::set_sender_rule(store, mails.front().from.email, {.bucket = Bucket::check});
    for (const Condition& condition : {Condition{ConditionType::from_domain, "example.com"},
                                       Condition{ConditionType::subject_contains, "facture"},
                                       Condition{ConditionType::body_contains, "désabonner"}}) {
      store::save_preset(store,
                         {.name = condition.value, .conditions = {condition}, .bucket = Bucket::filed});
    }

    const Classification verdict{.confidence = 0.85f, .reasons = {"Envoi en nombre, sans demande directe"}};
    store.transaction([&] {
      for (uint32_t uid = 1; uid <= count; ++uid) {
        EmailMessage mail = mails[uid % mails.size()];
        mail.date = clock.now() - (count - uid) * 1min;
        test::store_mail(store, inbox_folder, uid, uid + 200 <= count, mail);
        store::save_triage(store, account, uid, verdict, AiExtras{mail.subject, false, "model"},
                           {Signal::bulk_mail});
      }
    });
    store.run_script("PRAGMA wal_checkpoint(TRUNCATE)");
  }

  void list() { mailbox::list_messages(store, account, listed); }

  void find_some_mails() {
    for (uint32_t uid = 1; uid <= listed; uid += 25)
      store::find_mail_row(store, account, inbox_folder, uid).value();
  }

  // The most calls that a program may make: pages, buckets and searches, with a change now and then.
  void serve_program() {
    const std::string_view program = R"(
        const queries = ["mailing list", "facture proximus", "linux", "Réunion"];
        for (let round = 0; round < 100; round++) {
          if (round % 10) plivet.listMessages({offset: round * 20});
          else plivet.moveMessage({account_id: "me", uid: 50000 - round, bucket: "spam"});
          plivet.listMessages({bucket: "filed", offset: round * 20});
          plivet.searchMessages({query: queries[round % 4]});
        })";
    const ToolResult result =
        mcp::call_tool(services, "plivet_run_code", {fmt::format(R"({{"code":{}}})", json::write(program))});
    if (result.is_error) throw Error(result.text);
  }

  // The shell prints to no reader, and has the index that spares it a sort.
  void print_with_shell() {
    const std::string query = fmt::format(R"(
        SELECT m.uid, m.seen, m.email, t.classification, t.summary, t.needs_reply, t.model, t.signals,
               r.uid IS NOT NULL, c.bucket, c.category, c.folder_id, l.folder_id, m.flagged, s.uid IS NOT NULL
        FROM messages m
        LEFT JOIN stars s USING (account_id, folder, uid) LEFT JOIN ai_labels l USING (account_id, folder, uid)
        LEFT JOIN triage t USING (account_id, folder, uid) LEFT JOIN replies r USING (account_id, folder, uid)
        LEFT JOIN user_choices c USING (account_id, folder, uid)
        WHERE m.account_id = '{}' AND m.folder = 'INBOX' ORDER BY m.date DESC LIMIT {})",
                                          account, listed);
    const ProcessResult shell = run_process(
        {"sqlite3", {"-cmd", ".output /dev/null", profile.path() / "plivet.db", query}}, services.lifetime);
    if (shell.exit_code != 0) fail("sqlite3: {}", shell.errors);
  }
};

}  // namespace

void measure() {
  const std::vector<EmailMessage> mails = parsed_mails();
  Inbox small(mails, listed);
  Inbox large(mails, 10 * listed);

  compare(
      "list_messages, 5,000 mails, against the sqlite3 shell", [&] { small.list(); },
      [&] { small.print_with_shell(); }, 2);
  compare(
      "list_messages, 5,000 mails, 50,000 stored against 5,000", [&] { large.list(); }, [&] { small.list(); },
      1.3);
  compare(
      "finding one mail, 50,000 stored against 5,000", [&] { large.find_some_mails(); },
      [&] { small.find_some_mails(); }, 1.3);
  compare(
      "a program of 300 calls on 50,000 mails, against 30 full listings", [&] { large.serve_program(); },
      [&] {
        for (int count = 0; count < 30; ++count) mailbox::list_messages(large.store, account, 10 * listed);
      },
      2, 1);
}

}  // namespace plivet::bench
