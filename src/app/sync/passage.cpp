#include "app/sync/passage.hpp"

#include "app/services/shared_state.hpp"
#include "app/store/accounts.hpp"
#include "app/store/listing.hpp"
#include "app/store/settings.hpp"
#include "app/store/triage.hpp"
#include "app/sync/category_folders.hpp"
#include "app/sync/classify_pass.hpp"
#include "app/sync/fetch_phase.hpp"
#include "app/sync/model_pause.hpp"
#include "base/encoding.hpp"
#include "base/files.hpp"
#include "base/lists.hpp"
#include "core/precedence.hpp"

namespace plivet::sync {
namespace {

constexpr Duration fetch_limit = 240s;
// As many as one passage downloads.
constexpr uint32_t most_taken_up = 1000;
constexpr Duration folders_limit = 180s;
constexpr std::chrono::seconds linked_folders_period = 900s;

// How often a passage waiting for another process looks again: the system does not say when a lock is given
// up.
constexpr Duration other_process_pause = 200ms;

// Other processes that share the store run passages too. The system gives this lock up when its holder
// ends, however it ends.
fs::path passage_lock_file(const Store& store, std::string_view account_id) {
  return fs::path(store.file()).concat("-passage-" + hex_encode(account_id));
}

// Held for the whole of a passage: the mutex against the other threads of this process, then the lock file
// against the other processes.
struct Turn {
  std::unique_lock<std::mutex> in_process;
  Descriptor across_processes = Descriptor();
};

Turn take_turn(const Services& services, const Passage& passage) {
  bool told = false;
  auto tell_waiting = [&] {
    if (!std::exchange(told, true)) passage.on_progress({passage.account_id, SyncStage::waiting});
  };
  Turn turn{.in_process = std::unique_lock(account_lock(services, passage.account_id), std::try_to_lock)};
  if (!turn.in_process) {
    tell_waiting();
    turn.in_process.lock();
  }
  const fs::path file = passage_lock_file(services.store, passage.account_id);
  while (!(turn.across_processes = try_lock_file(file))) {
    tell_waiting();
    if (!services.lifetime.sleep(other_process_pause)) {
      throw Error("une autre relève de ce compte est encore en cours");
    }
  }
  return turn;
}

FetchOutcome fetch_in_time(const Services& services, const AccountConfig& account, const Passage& passage) {
  return run_within(services, fetch_limit,
                    "le serveur ne répond plus : relève interrompue, nouvel essai au prochain passage",
                    [&](const Services& bounded) {
                      return fetch_phase(bounded, account, passage.limit, passage.on_progress);
                    });
}

PassReport report_of(const FetchOutcome& outcome) {
  PassReport report{.fetched = outcome.uids.size()};
  if (outcome.gmail_error) {
    report.errors.push_back("mails sortis de la réception par un filtre Gmail : " + *outcome.gmail_error);
  }
  if (outcome.older_error) {
    report.errors.push_back("mails plus anciens de la réception : " + *outcome.older_error);
  }
  if (outcome.deferred != 0) {
    report.errors.push_back(
        fmt::format("{} mail(s) plus anciens seront relevés au prochain passage", outcome.deferred));
  }
  if (outcome.passed_over != 0) {
    report.errors.push_back(
        fmt::format("{} mail(s) de la réception n'ont pas pu être relevés, nouvel essai au "
                    "prochain passage : {}",
                    outcome.passed_over, outcome.passed_over_error.value_or("")));
  }
  return report;
}

void read_back(const Services& services, std::string_view account_id, bool moved) {
  const int64_t now = unix_seconds(services.clock.now());
  const std::string key = store::keys::links_read(account_id);
  const auto last_read = store::get_setting<int64_t>(services.store, key);
  // A reading that seems to come later than now tells of a clock set back since.
  if (!moved && last_read && *last_read <= now && *last_read >= now - linked_folders_period.count()) return;
  links::read_linked_folders(services, account_id);
  store::set_setting(services.store, key, now);
}

void file_and_read_back(const Services& services, std::string_view account_id) {
  try {
    read_back(services, account_id, links::file_to_server_folders(services, account_id) != 0);
  } catch (const links::FoldersRefused&) {
    // A refusal that will come again at every passage must not keep the linked folders from being read.
    read_back(services, account_id, false);
    throw;
  }
}

void run_folders_stage(const Services& services, const Passage& passage, PassReport& report) {
  passage.on_progress({passage.account_id, SyncStage::folders});
  try {
    run_within(services, folders_limit, "la suite au prochain passage",
               [&](const Services& bounded) { file_and_read_back(bounded, passage.account_id); });
  } catch (const Error& error) {
    report.errors.push_back(fmt::format("dossiers des catégories : {}", error.what()));
  }
}

// Adds to `uids` what earlier passages left to the model, which a quota, an outage or a kill may have cut
// short, or which ran without it; none while the model is paused. Answers what is left of it for later. Mail
// old enough to be listed as filed by now stays as it is.
Uids take_up_owed(const Services& services, const Passage& passage, Uids& uids) {
  Uids owed = store::unsorted_among(services.store, passage.account_id,
                                    store::ai_owed_uids(services.store, passage.account_id),
                                    services.clock.now() - rules::old_age);
  const std::ptrdiff_t taken = ai_paused_until(services, passage.provider_id)
                                   ? 0
                                   : std::min<std::ptrdiff_t>(std::ssize(owed), most_taken_up);
  for (uint32_t uid : std::span(owed).first(taken)) append_unique(uids, uid);
  owed.erase(owed.begin(), owed.begin() + taken);
  return owed;
}

std::vector<EmailMessage> stored_sent_mail(Store& store, std::string_view account_id) {
  auto folder = store::get_text_setting(store, store::keys::sent_folder(account_id));
  if (!folder) return {};
  return mapped(store::list_mail_rows(store, account_id, *folder, sent_mails_consulted), &MailRow::email);
}

}  // namespace

PassReport run_account_passage(const Services& services, const Passage& passage) {
  const AccountConfig account = store::require_account(services.store, passage.account_id);
  const auto turn = take_turn(services, passage);
  passage.on_progress({account.id, SyncStage::connect});

  FetchOutcome outcome = fetch_in_time(services, account, passage);
  PassReport report = report_of(outcome);
  Uids owed_later;
  if (passage.ai) {
    // Among the newest, also mail that came in otherwise than by a passage.
    for (uint32_t uid : store::unsorted_uids(services.store, account.id, passage.limit)) {
      append_unique(outcome.uids, uid);
    }
    owed_later = take_up_owed(services, passage, outcome.uids);
  }
  Uids left = classify_pass(services, account, passage, outcome.sent, outcome.uids, report);
  if (passage.ai) {
    append(left, std::move(owed_later));
    store::set_ai_owed(services.store, account.id, left);
    run_folders_stage(services, passage, report);
  }
  return report;
}

PassReport sort_stored_mail(const Services& services, const Passage& passage) {
  const AccountConfig account = store::require_account(services.store, passage.account_id);
  const auto turn = take_turn(services, passage);
  const std::vector<EmailMessage> sent = stored_sent_mail(services.store, account.id);
  const Uids uids =
      mapped(store::list_mail_rows(services.store, account.id, inbox_folder, passage.limit), &MailRow::uid);
  PassReport report;
  classify_pass(services, account, passage, sent, uids, report);
  return report;
}

std::mutex& account_lock(const Services& services, std::string_view account_id) {
  return services.state.account_locks.of(account_id);
}

bool is_passage_running(const Services& services, std::string_view account_id) {
  const std::unique_lock turn(account_lock(services, account_id), std::try_to_lock);
  return !turn || !try_lock_file(passage_lock_file(services.store, account_id));
}

bool ai_on_every_sync(Store& store) {
  return !store::load_assistant_settings(store).schedule_enabled;
}

OnProgress emit_sync_progress(const Services& services) {
  return [services](const SyncProgress& progress) { services.emit("sync-progress", progress); };
}

void emit_inbox_updated(const Services& services, std::size_t announced) {
  services.emit("inbox-updated", announced);
}

}  // namespace plivet::sync
