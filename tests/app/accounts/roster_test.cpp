#include "app/accounts/roster.hpp"

#include <future>

#include "app/mailbox/session.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/accounts.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/secrets.hpp"
#include "app/store/settings.hpp"
#include "support/mail_server.hpp"

namespace plivet::test {
namespace {

TEST(RemovingAnAccount, TakesItsSecretsAndMailAndNoOthers) {
  TestApp app;
  auto raw_of = [](const std::string& id) { return MessageCache::Key{id, "INBOX", 1, 7}; };
  for (const std::string& id : {alice, bob}) {
    store_account(app, {.id = id});
    store::write_secret(app.keyring, store::refresh_token_entry(id), "refresh");
    store_mail(app.store, inbox_folder, 1, false, {.account_id = id});
    app.services.state.messages.insert(raw_of(id), std::make_shared<const std::string>("Subject: " + id));
    for (auto key : {store::keys::undo_pending, store::keys::rename_pending, store::keys::ai_owed,
                     store::keys::ai_failures, store::keys::whole_hits, store::keys::sent_folder}) {
      store::set_setting_json(app.store, key(id), "[]");
    }
  }
  accounts::remove_account(app.services, alice);
  accounts::remove_account(app.services, "unknown");
  // Only the notes of work left to do, and of the stored mail, go; what the user or the server made stays for
  // the address added again.
  EXPECT_THAT(
      app.store.query<std::string>("SELECT key FROM settings WHERE key LIKE '%.%@%' ORDER BY key"),
      ElementsAre(store::keys::ai_failures(bob), store::keys::ai_owed(bob), store::keys::rename_pending(bob),
                  store::keys::whole_hits(bob), store::keys::sent_folder(alice),
                  store::keys::sent_folder(bob), store::keys::undo_pending(bob)));

  for (auto entry : {store::password_entry, store::refresh_token_entry}) {
    EXPECT_FALSE(store::read_secret(app.keyring, entry(alice)));
    EXPECT_TRUE(store::read_secret(app.keyring, entry(bob)));
  }
  // Added again on a server whose folder is numbered alike, the address must not be shown the mail it had.
  EXPECT_EQ(app.services.state.messages.find(raw_of(alice)), nullptr);
  EXPECT_NE(app.services.state.messages.find(raw_of(bob)), nullptr);
  ASSERT_THAT(accounts::accounts_overview(app.store), SizeIs(1));
  store::save_account(app.store, {.id = alice});
  for (const auto& overview : accounts::accounts_overview(app.store)) {
    EXPECT_EQ(overview.messages, overview.account.id == bob ? 1 : 0);
  }
}

TEST(RemovingAnAccount, IsOfferedForOneWhoseSettingsDoNotReadAndTakesItAway) {
  TestApp app;
  store_account(app, {.id = alice, .email = alice});
  store_account(app, {.id = bob, .email = bob});
  store_mail(app.store, inbox_folder, 1, false, {.account_id = bob});
  store::write_secret(app.keyring, store::password_entry(bob), "secret");
  app.store.execute("UPDATE accounts SET config = '[]' WHERE id = ?1", bob);

  const auto overview = accounts::accounts_overview(app.store);
  ASSERT_THAT(overview, SizeIs(2));
  EXPECT_EQ(overview[0].account.email, alice);
  EXPECT_EQ(overview[0].unreadable, std::nullopt);
  EXPECT_EQ(overview[1].account, AccountConfig{.id = bob});
  EXPECT_EQ(overview[1].messages, 1);
  EXPECT_THAT(overview[1].unreadable, Optional(Not(IsEmpty())));
  EXPECT_THAT(json::write(overview[1]), HasSubstr(R"("unreadable":")"));
  EXPECT_THAT(json::write(overview[0]), Not(HasSubstr("unreadable")));

  accounts::remove_account(app.services, bob);
  const auto left = accounts::accounts_overview(app.store);
  ASSERT_THAT(left, SizeIs(1));
  EXPECT_EQ(left[0].account.id, alice);
  EXPECT_FALSE(store::read_secret(app.keyring, store::password_entry(bob)));
  EXPECT_EQ(app.store.query<int64_t>("SELECT COUNT(*) FROM messages WHERE account_id = ?1", bob).at(0), 0);
}

// Alice's account signed in with Google, whose token endpoint rotates the refresh token.
struct GoogleAccount {
  TestApp app;
  const AccountConfig account{.id = alice, .oauth = OAuthProvider::google};
  const std::string entry = store::refresh_token_entry(alice);

  GoogleAccount() {
    unsetenv("PLIVET_GOOGLE_CLIENT_ID");
    unsetenv("PLIVET_GOOGLE_CLIENT_SECRET");
    app.maker = {.google_client_id = "gid", .google_client_secret = "g secret"};
  }
  void signed_in() {
    store_account(app, account);
    store::write_secret(app.keyring, entry, "refresh/1");
  }
  // Runs `meanwhile` before the endpoint answers each refresh.
  void while_refreshing(std::function<void()> meanwhile) {
    app.web.on("/oauth2.googleapis.com/token", [meanwhile = std::move(meanwhile)](const PeerRequest&) {
      meanwhile();
      return HttpResponse{.status = 200, .body = R"({"access_token":"fresh","refresh_token":"refresh/2"})"};
    });
  }
};

TEST(RemovingAnAccount, WinsOverATokenRefreshUnderWay) {
  GoogleAccount google;
  TestApp& app = google.app;
  const AccountConfig& account = google.account;
  const std::string& entry = google.entry;
  auto removed_for_good = [&] {
    EXPECT_EQ(store::read_secret(app.keyring, entry), std::nullopt);
    EXPECT_FALSE(store::account_exists(app.store, alice));
  };

  // Removed while the provider answers.
  google.signed_in();
  google.while_refreshing([&] { accounts::remove_account(app.services, alice); });
  EXPECT_EQ(failure_of([&] { auth::account_credentials(app.services, account); }), "compte introuvable");
  removed_for_good();

  // Removed by another process, which took the token away before the refresh stored its new one, and the
  // account only after the refresh had found it.
  google.signed_in();
  Store elsewhere(app.profile.path() / "plivet.db", app.clock);
  Runtime other(elsewhere, app.clock, app.http, app.platform, app.maker);
  Store writer(app.profile.path() / "plivet.db", app.clock);
  std::promise<void> asked;
  std::promise<void> answer;
  google.while_refreshing([&asked, answered = answer.get_future().share()] {
    asked.set_value();
    answered.wait();
  });
  std::future<void> removal;
  writer.transaction([&] {
    std::future<Credentials> refreshed =
        std::async([&] { return auth::account_credentials(app.services, account); });
    asked.get_future().wait();
    removal = std::async([&] { accounts::remove_account(other.services(), alice); });
    while (store::read_secret(app.keyring, entry)) std::this_thread::yield();
    answer.set_value();
    EXPECT_EQ(refreshed.get().secret, "fresh");
  });
  removal.get();
  removed_for_good();
}

// The token that a refresh read is the only one that it may replace or take away.
TEST(RemovingAnAccount, LeavesANewSignInItsTokenWhateverARefreshUnderWayFinds) {
  GoogleAccount google;
  TestApp& app = google.app;
  const AccountConfig& account = google.account;
  const std::string& entry = google.entry;
  struct Case {
    std::string name;
    std::function<void()> meanwhile;
    std::string outcome;
  };
  // A sign-in stores its token, then its account.
  auto signs_in_again = [&] { store::write_secret(app.keyring, entry, "refresh/new"); };
  const Case cases[] = {
      {"signed in again", signs_in_again, "fresh"},
      {"removed, then signed in again up to its account",
       [&] {
         accounts::remove_account(app.services, alice);
         signs_in_again();
       },
       "compte introuvable"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    google.signed_in();
    google.while_refreshing(one.meanwhile);
    std::string outcome;
    try {
      outcome = auth::account_credentials(app.services, account).secret;
    } catch (const std::exception& error) {
      outcome = error.what();
    }
    EXPECT_EQ(outcome, one.outcome);
    store_account(app, account);
    EXPECT_EQ(store::read_secret(app.keyring, entry), "refresh/new");
  }
}

}  // namespace
}  // namespace plivet::test
