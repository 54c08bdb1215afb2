#include "app/sync/requests.hpp"

#include "app/mailbox/session.hpp"
#include "app/store/accounts.hpp"
#include "app/sync/passage.hpp"

namespace plivet::sync {
namespace {

constexpr uint32_t widest_window = 500;

Passage shown_on_page(const Services& services, Passage passage) {
  passage.limit = std::clamp(passage.limit, 1U, widest_window);
  passage.on_progress = emit_sync_progress(services);
  return passage;
}

}  // namespace

PassReport sync_account(const Services& services, std::string account_id, std::string provider_id,
                        uint32_t limit, bool force) {
  const bool ai = force || ai_on_every_sync(services.store);
  return run_account_passage(
      services, shown_on_page(services, {std::move(account_id), std::move(provider_id), limit, force, ai}));
}

PassReport fetch_account(const Services& services, std::string account_id, std::string provider_id,
                         uint32_t limit) {
  return run_account_passage(services,
                             shown_on_page(services, {std::move(account_id), std::move(provider_id), limit}));
}

PassReport triage_account(const Services& services, std::string account_id, std::string provider_id,
                          uint32_t limit, bool force) {
  return sort_stored_mail(services, shown_on_page(services, {std::move(account_id), std::move(provider_id),
                                                             limit, force, /*ai=*/true}));
}

void check_account(const Services& services, std::string_view account_id) {
  const AccountConfig account = store::require_account(services.store, account_id);
  run_within(services, 20s, "le serveur ne répond pas (20 s)", [&](const Services& bounded) {
    imap::connect_with_timeout(account, auth::account_credentials(bounded, account), bounded.lifetime)
        .logout();
  });
}

}  // namespace plivet::sync
