#include "app/remote/digest.hpp"

#include "app/remote/chat.hpp"
#include "app/remote/numbering.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/accounts.hpp"
#include "app/store/listing.hpp"
#include "app/store/settings.hpp"
#include "app/store/triage.hpp"
#include "app/sync/passage.hpp"
#include "base/handle.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/wording.hpp"

namespace plivet::remote {
namespace {

constexpr uint32_t newest_mails = 50;
// In UTC.
constexpr const char* mark_pattern = "%Y-%m-%d %H:%M:%S";

std::optional<Instant> last_pass_start(Store& store) {
  const auto mark = store::get_text_setting(store, store::keys::last_digest);
  const auto time = mark ? parse_time(mark_pattern, *mark) : std::nullopt;
  return time ? TimeZone::utc().to_instant(*time) : std::nullopt;
}

// What the pass before found with its place. Its mark is its start, so that the pass after it looks again at
// the mail stored while it ran; among that is the mail its own passages brought, found already. Mail found
// unsorted is new again once the model has sorted it.
std::vector<MailRef> last_pass_mails(Store& store) {
  return store::get_setting<std::vector<MailRef>>(store, store::keys::last_digest_mails)
      .value_or(std::vector<MailRef>());
}

// Answers the failure, if any.
std::optional<std::string> try_passage(const Services& services, const AccountConfig& account) {
  try {
    sync::run_account_passage(services,
                              {.account_id = account.id,
                               .provider_id = store::load_assistant_settings(services.store).provider_id,
                               .limit = newest_mails,
                               .ai = true,
                               .on_progress = sync::emit_sync_progress(services)});
    return std::nullopt;
  } catch (const Error& error) {
    log_line("[passage] {} : {}", account.email, error.what());
    return fmt::format("{} : {}", account.email, error.what());
  }
}

// Sorted mail, or mail whose bucket the user set: what the user chose for a mail or its sender is never sent
// to the model. Mail still unsorted has no place yet.
bool has_a_place(const MailRow& row) {
  return row.classification || row.forced_by == ForcedBy::mail || row.forced_by == ForcedBy::sender ||
         row.forced_by == ForcedBy::preset;
}

bool is_unseen(Store& store, const MailRef& mail) {
  const auto row = best_effort([&] { return find_inbox_row(store, mail); }).value_or(std::nullopt);
  return row && !row->seen;
}

}  // namespace

std::vector<MailSummary> inbox_summaries(Store& store) {
  std::vector<MailSummary> summaries;
  for (const AccountConfig& account : store::list_accounts(store)) {
    for (const MailRow& row : store::list_mail_rows(store, account.id, inbox_folder, newest_mails)) {
      if (has_a_place(row)) summaries.push_back(mail_summary_from_row(account.id, row));
    }
  }
  return summaries;
}

std::vector<MailRow> new_since(Store& store, std::string_view account_id, Instant since) {
  return store::find_mail_rows(store, account_id, inbox_folder,
                               store::uids_new_since(store, account_id, since), store::Unreadable::left_out);
}

std::vector<MailRef> assistant_pass(const Services& services) {
  Store& store = services.store;
  const Instant start = services.clock.now();
  // Read as one, since a pass that ends meanwhile writes both: the mails of a later pass than the mark's
  // would leave those found at the mark to be found again.
  const auto [last_start, found_before] =
      store.snapshot([&] { return std::pair(last_pass_start(store), last_pass_mails(store)); });
  // A mark ahead of the clock tells of a clock set back since, not of a pass still to come.
  const Instant since = std::min(last_start.value_or(start), start);
  const std::vector<AccountConfig> accounts = store::list_accounts(store);

  // Its passages show on the window as they go, and one that fails tells it nothing.
  const OnExit ended([&] { sync::emit_inbox_updated(services); });
  std::vector<MailRef> found;
  std::vector<MailRef> placed;
  std::vector<std::string> failures;
  for (const AccountConfig& account : accounts) {
    if (auto failure = try_passage(services, account)) {
      failures.push_back(std::move(*failure));
      continue;
    }
    for (const MailRow& row : new_since(store, account.id, since)) {
      MailRef mail = inbox_mail(store, account.id, row.uid);
      if (contains(found_before, mail)) continue;
      if (has_a_place(row)) placed.push_back(mail);
      found.push_back(std::move(mail));
    }
  }
  if (!accounts.empty() && failures.size() == accounts.size()) throw Error(text::join(failures, " · "));

  store.transaction([&] {
    store::set_setting(store, store::keys::last_digest,
                       format_time(mark_pattern, TimeZone::utc().to_local(start)));
    store::set_setting(store, store::keys::last_digest_mails, placed);
  });
  return found;
}

std::optional<std::string> digest(const Services& services) {
  const std::string time = format_time("%H:%M", services.clock.local_now());
  const MailRefs unseen = filtered(assistant_pass(services),
                                   [&](const MailRef& mail) { return is_unseen(services.store, mail); });
  if (unseen.empty()) return std::nullopt;

  const std::vector<MailSummary> all = inbox_summaries(services.store);
  const std::vector<MailSummary> fresh = assistant::find_by_key(all, mapped(unseen, mail_key));
  const std::vector<const MailSummary*> listed = assistant::digest_mails(fresh);
  if (listed.empty()) return std::nullopt;

  std::string text = assistant::new_mail_text(signed_text("passage de {}", time), fresh, all);
  send_new_numbering(services, text, listed, all);
  return text;
}

}  // namespace plivet::remote
