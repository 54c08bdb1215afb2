#pragma once

#include "app/services/runtime.hpp"
#include "app/store/accounts.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/store.hpp"
#include "support/expect.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_platform.hpp"
#include "support/files.hpp"
#include "support/http_peer.hpp"
#include "support/rerouted_client.hpp"

namespace plivet::test {

// Stores one mail as a synchronisation stores what it fetched whole, and its account first if it is not
// stored.
inline void store_mail(Store& store, std::string_view folder, uint32_t uid, bool seen, EmailMessage email) {
  if (!store::account_exists(store, email.account_id)) store::save_account(store, {.id = email.account_id});
  store::upsert_messages(store, folder, {{.uid = uid, .seen = seen, .email = std::move(email)}});
}

// The application's services on a throw-away profile: a real database and HTTP client, a fake clock and
// desktop. Requests for https://HOST/PATH reach `web` as /HOST/PATH.
struct TestApp {
  TemporaryFolder profile;
  FakeClock clock;
  HttpPeer web;
  ReroutedClient http{web.url()};
  MemoryRegistry registry;
  OrdinaryMachine machine;
  MemoryKeyring keyring;
  RecordingNotifier notifier;
  RecordingOpener opener;
  RecordingWindow window;
  RecordingInstaller installer;
  platform::Platform platform{
      .folders = {.roaming_data = profile.path() / "roaming",
                  .local_data = profile.path() / "local",
                  .settings = profile.path() / "settings",
                  .home = profile.path() / "home",
                  .downloads = profile.path() / "downloads",
                  .temporary = profile.path(),
                  .executable = profile.path() / "plivet"},
      .registry = registry,
      .machine = machine,
      .keyring = keyring,
      .notifier = notifier,
      .opener = opener,
      .window = window,
      .installer = installer,
  };
  MakerSettings maker;
  Store store{profile.path() / "plivet.db", clock};
  Runtime runtime{store, clock, http, platform, maker};
  const Services& services = runtime.services();
};

}  // namespace plivet::test
