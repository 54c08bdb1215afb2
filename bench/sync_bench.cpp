#include "app/store/triage.hpp"
#include "app/sync/classify_pass.hpp"
#include "app/sync/requests.hpp"
#include "base/process.hpp"
#include "corpus.hpp"
#include "harness.hpp"
#include "mail/parse/message.hpp"
#include "support/mail_server.hpp"

namespace plivet::bench {
namespace {

using test::alice;

constexpr uint32_t mail_count = 5000;
constexpr uint32_t sorted = 500;

// Straight into the Maildir, which is much quicker than appending.
void fill_inbox(test::MailServer& server, const std::vector<std::string>& mails) {
  server.uids(inbox_folder);
  const fs::path inbox = fs::path(server.endpoints().folder) / "mail" / alice / "cur";
  for (std::size_t index = 0; index < mails.size(); ++index) {
    test::put_file(inbox / fmt::format("{}.bench:2,S", index), mails[index]);
  }
  if (server.uids(inbox_folder).size() != mails.size()) fail("the server did not take the mails");
}

// Made beforehand and removed afterwards, so that neither is timed.
struct FirstFetch : test::TestApp {
  void with_plivet(const test::MailServer& server) {
    store_account(*this, server.account());
    const PassReport report = sync::fetch_account(services, alice, "", 50);
    if (!report.errors.empty()) fail("{}", report.errors.front());
    if (store::local_uids(store, alice, inbox_folder).size() != mail_count) fail("some mail is missing");
  }

  void with_mbsync(const test::MailServer& server) {
    const fs::path maildir = profile.path() / "maildir";
    const fs::path settings = profile.path() / "mbsyncrc";
    test::put_file(settings,
                   fmt::format("FSync no\n\n"
                               "IMAPStore far\nHost localhost\nPort {}\nUser {}\nPass secret\n"
                               "AuthMechs LOGIN\nSSLType IMAPS\nCertificateFile {}/server.pem\n\n"
                               "MaildirStore near\nInbox {}\n\n"
                               "Channel inbox\nFar :far:INBOX\nNear :near:INBOX\nCreate Near\n"
                               "Sync Pull\nSyncState *\n",
                               server.endpoints().imaps, alice, server.endpoints().folder, maildir.string()));
    const ProcessResult mbsync = run_process({"mbsync", {"-q", "-c", settings, "inbox"}}, services.lifetime);
    if (mbsync.exit_code != 0) fail("mbsync: {}", mbsync.errors);
  }
};

void measure_first_fetch(const std::vector<std::string>& mails) {
  constexpr int rounds = 7;
  test::MailServer server;
  fill_inbox(server, mails);
  std::vector<FirstFetch> profiles(rounds);
  auto profile = profiles.begin();
  compare(
      "first fetch of 5,000 mails, against mbsync", [&] { profile->with_plivet(server); },
      [&] { (profile++)->with_mbsync(server); }, 2, rounds);
}

// An inbox that repeats the mails to hold `count`. As in a real one, only the newest were ever sorted.
struct SortedInbox : test::TestApp {
  SortedInbox(const std::vector<EmailMessage>& mails, uint32_t count) : last_uid(count) {
    store.transaction([&] {
      for (uint32_t uid = 1; uid <= count; ++uid) {
        EmailMessage mail = mails[uid % mails.size()];
        mail.date = clock.now() - (count - uid) * 1min;
        test::store_mail(store, inbox_folder, uid, true, mail);
        if (count - uid < 2 * sorted) store::save_triage(store, alice, uid, {}, std::nullopt, {});
      }
    });
    store.run_script("PRAGMA wal_checkpoint(TRUNCATE)");
  }

  void sort_newest() {
    store.execute("DELETE FROM triage WHERE account_id = ?1 AND folder = 'INBOX' AND uid >= ?2", alice,
                  last_uid - sorted + 1);
    PassReport report;
    sync::classify_pass(services, account, {.account_id = alice}, {},
                        store::unsorted_uids(store, alice, sorted), report);
    if (report.by_rules == 0) fail("nothing was sorted");
  }

  AccountConfig account = store_account(*this, {.id = alice, .email = alice});
  const uint32_t last_uid;
};

void measure_sorting(const std::vector<std::string>& raw_mails) {
  std::vector<EmailMessage> mails;
  for (const std::string& raw : raw_mails) {
    mails.push_back(value_or_fail(parse::parse_message(raw, alice, "", {}), "unreadable mail"));
  }
  SortedInbox small(mails, mail_count);
  SortedInbox large(mails, 10 * mail_count);
  compare(
      "sorting 500 mails, 50,000 stored against 5,000", [&] { large.sort_newest(); },
      [&] { small.sort_newest(); }, 1.3);
}

}  // namespace

void measure() {
  const std::vector<std::string> mails = real_mails(mail_count);
  measure_first_fetch(mails);
  measure_sorting(mails);
}

}  // namespace plivet::bench
