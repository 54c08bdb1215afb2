#pragma once

#include "app/store/listing.hpp"
#include "app/store/triage.hpp"
#include "app/sync/passage.hpp"
#include "app/sync/requests.hpp"
#include "base/lists.hpp"
#include "core/buckets.hpp"
#include "support/mail_server.hpp"
#include "support/scripted_model.hpp"

namespace plivet::test {

// Alice's inbox, and a model that finds every mail personal until it is told otherwise.
template <class App>
struct Sorting : testing::Test, App {
  Sorting() { model.always(ScriptedModel::sorts({{"", "personal"}})); }

  MailRow row(uint32_t uid) { return store::find_mail_row(this->store, alice, inbox_folder, uid).value(); }
  Bucket bucket(uint32_t uid) { return assistant::bucket_of(row(uid)); }
  Uids unsorted() { return store::unsorted_uids(this->store, alice, store::no_limit); }

  // How many mails each request to the model held.
  std::vector<std::size_t> batch_sizes() {
    return mapped(model.requests(), [](const ModelRequest& request) { return request.mails().size(); });
  }

  // As "inbox 0/2".
  std::vector<std::string> stages() {
    return mapped(this->window.events("sync-progress"), [](const std::string& payload) {
      auto progress = json::read<SyncProgress>(payload);
      return fmt::format("{} {}/{}", id_of(progress.stage), progress.done, progress.total);
    });
  }

  ScriptedModel model{*this};
};

// For whole passages, against a real server.
struct ServedInbox : Sorting<MailApp> {
  PassReport sync(uint32_t limit = 50) {
    return sync::sync_account(services, alice, ScriptedModel::provider_id, limit, false);
  }
  PassReport fetch(uint32_t limit = 50) {
    return sync::fetch_account(services, alice, ScriptedModel::provider_id, limit);
  }
  void deliver_many(int count) {
    for (int number = 0; number < count; ++number)
      server.session().append("INBOX", "\\Seen", SampleMail().raw());
  }
};

// For sorting alone. Each mail that is added is a minute younger than the last.
struct StoredInbox : Sorting<TestApp> {
  StoredInbox() { store_account(*this, {.id = alice, .email = alice}); }

  uint32_t add(EmailMessage email, std::string_view folder = inbox_folder) {
    email.id = std::to_string(++last_uid);
    email.account_id = alice;
    email.message_id = email.id + "@sample.test";
    email.date = clock.now() - 24h + last_uid * 1min;
    store_mail(store, folder, last_uid, true, email);
    return last_uid;
  }
  void add_many(int count) {
    for (int number = 0; number < count; ++number)
      add({.from = {.email = "paul@client.example"}, .subject = "Salut"});
  }
  PassReport triage(bool force = false) {
    return sync::triage_account(services, alice, ScriptedModel::provider_id, 500, force);
  }

  uint32_t last_uid = 0;
};

}  // namespace plivet::test
