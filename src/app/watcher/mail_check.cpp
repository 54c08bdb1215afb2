#include "app/watcher/mail_check.hpp"

#include "app/remote/digest.hpp"
#include "app/remote/numbering.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/accounts.hpp"
#include "app/store/settings.hpp"
#include "app/sync/passage.hpp"
#include "app/watcher/toast.hpp"
#include "base/text.hpp"

namespace plivet::watcher {
namespace {

// A mail is dated by its sender, some time before it arrives.
constexpr auto delivery_margin = 5min;
constexpr std::size_t most_separate_notifications = 3;

struct NewMailNote {
  MailRef mail;
  std::string sender;
  std::string subject;
};

bool needs_the_user(const MailRow& row) {
  const Bucket bucket = assistant::bucket_of(row);
  return !row.seen && (bucket == Bucket::answer || bucket == Bucket::check);
}

class MailCheck {
 public:
  MailCheck(const Services& services, bool with_model, Instant dated_after)
      : services_(services), with_model_(with_model), dated_after_(dated_after) {}

  void cover(const AccountConfig& account) {
    const std::optional<Instant> turn_taken = run_passage(account);
    if (!turn_taken) return;
    best_effort([&] {
      for (const MailRow& row : remote::new_since(services_.store, account.id, *turn_taken)) {
        note(account.id, row);
      }
    });
  }

  void announce() const {
    sync::emit_inbox_updated(services_, notes_.size());
    if (!settings_.notify_important) return;
    if (notes_.size() > most_separate_notifications) {
      const NewMailNote& first = notes_.front();
      toast::show_mail_toast(
          services_, "Plivet",
          fmt::format("{} mails à traiter, dont {} : {}", notes_.size(), first.sender, first.subject),
          std::nullopt);
      return;
    }
    for (const NewMailNote& note : notes_) {
      toast::show_mail_toast(services_, note.sender, toast::subject_line(note.subject), note.mail);
    }
  }

 private:
  // Answers when the passage took the account's turn, if it did. What was stored or sorted before is another
  // passage's, which may be old mail that the model has only now sorted. What the passage stored before it
  // failed is new all the same: no later check would find it so.
  std::optional<Instant> run_passage(const AccountConfig& account) const {
    std::optional<Instant> turn_taken;
    best_effort("[relève auto] " + account.email, [&] {
      sync::run_account_passage(services_, {.account_id = account.id,
                                            .provider_id = settings_.provider_id,
                                            .ai = with_model_,
                                            .on_progress = [&](const SyncProgress& progress) {
                                              if (progress.stage == SyncStage::connect) {
                                                turn_taken = services_.clock.now();
                                              }
                                            }});
    });
    return turn_taken;
  }

  void note(const std::string& account_id, const MailRow& row) {
    if (row.email.date <= dated_after_ || !needs_the_user(row)) return;
    const MailRef mail = remote::inbox_mail(services_.store, account_id, row.uid);
    if (!services_.state.announced_mails.lock()->insert(mail).second) return;
    // A notification shows one line of each, which no mail may add to.
    notes_.push_back(
        {mail, text::collapse_spaces(row.email.from.shown_name()), text::collapse_spaces(row.email.subject)});
  }

  const Services& services_;
  const bool with_model_;
  const Instant dated_after_;
  const AssistantSettings settings_ = store::load_assistant_settings(services_.store);
  std::vector<NewMailNote> notes_;
};

}  // namespace

void check_account_mail(const Services& services, std::string_view account_id) {
  if (store::load_assistant_settings(services.store).auto_check_minutes == 0) return;
  const auto account = best_effort([&] { return store::require_account(services.store, account_id); });
  if (!account) return;
  MailCheck check(services, /*with_model=*/false, Instant::min());
  check.cover(*account);
  check.announce();
}

void check_mail(const Services& services, Instant since) {
  const auto accounts = best_effort([&] { return store::list_accounts(services.store); });
  if (!accounts) return;
  // Left out of the list, so that the others are still fetched; a passage of its own would fail the same way.
  const auto unreadable = best_effort([&] { return store::unreadable_accounts(services.store); });
  for (const store::StoredAccount& broken : unreadable.value_or(std::vector<store::StoredAccount>{})) {
    log_line("[relève auto] {} : {} : {}", broken.account.id, store::unreadable_account,
             broken.unreadable.value_or(""));
  }
  MailCheck check(services, sync::ai_on_every_sync(services.store), since - delivery_margin);
  for (const AccountConfig& account : *accounts) {
    // A turn that cannot even be looked at is the passage's to report.
    const auto busy = best_effort([&] { return sync::is_passage_running(services, account.id); });
    if (!busy.value_or(false)) check.cover(account);
  }
  check.announce();
}

}  // namespace plivet::watcher
