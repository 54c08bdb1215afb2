#include "app/sync/classify_pass.hpp"

#include "app/providers/lookup.hpp"
#include "app/store/accounts.hpp"
#include "app/store/presets.hpp"
#include "app/store/triage.hpp"
#include "app/sync/classify_context.hpp"
#include "app/sync/labels.hpp"
#include "app/sync/model_batches.hpp"
#include "app/sync/model_pause.hpp"
#include "base/lists.hpp"
#include "core/conditions.hpp"
#include "core/presort.hpp"

namespace plivet::sync {
namespace {

// Few enough that the window never waits long for the store.
constexpr std::size_t mails_per_commit = 50;

bool is_from_a_stranger(const std::vector<Signal>& signals) {
  return contains(signals, Signal::unknown_sender) && !rules::is_automated(signals) &&
         !contains_any_of(
             signals, std::array{Signal::authentication_failed, Signal::from_self, Signal::impersonation});
}

// A sender of spam sends more of it, and a machine more of the same.
std::optional<Classification> verdict_from_history(const std::vector<Classification>& history,
                                                   const std::vector<Signal>& signals) {
  constexpr Category repeated_by_machines[] = {Category::newsletter, Category::notification,
                                               Category::invoice, Category::cold_outreach,
                                               Category::recruitment};
  if (history.size() < 2 ||
      contains_any_of(signals, std::array{Signal::thread_continuation, Signal::from_self})) {
    return std::nullopt;
  }
  const Category category = history.front().category;
  const bool repeats = category == Category::spam ||
                       (contains(repeated_by_machines, category) && rules::is_automated(signals));
  const bool steady =
      std::ranges::all_of(history, [&](const Classification& past) { return past.category == category; });
  if (!repeats || !steady) return std::nullopt;
  return Classification{.category = category,
                        .importance = history.front().importance,
                        .confidence = 0.85F,
                        .reasons = {"Comme les derniers mails de cet expéditeur"},
                        .source = ClassificationSource::rules,
                        .action = rules::default_action(category)};
}

class ClassifyPass {
 public:
  ClassifyPass(const Services& services, const Passage& passage, ClassifyContext context, PassReport& report)
      : services_(services),
        store_(services.store),
        passage_(passage),
        account_id_(passage.account_id),
        context_(std::move(context)),
        presets_(store::list_presets(store_)),
        report_(report) {}

  void sort_without_model(std::vector<ParsedMail> mails) {
    for (std::vector<ParsedMail>& run : chunks(std::move(mails), mails_per_commit)) {
      store_.transaction([&] {
        store::require_account_exists(store_, account_id_);
        for (ParsedMail& mail : run) {
          if (!passage_.force && store::has_verdict(store_, account_id_, mail.uid)) {
            review(mail);
          } else {
            decide(std::move(mail));
          }
        }
      });
    }
  }

  // The mails that the rules left to the model.
  std::vector<uint32_t> left_to_model() const { return mapped(for_model_, &WorkItem::uid); }

  // Answers the mails that are still left to it.
  std::vector<uint32_t> sort_with_model() {
    const std::unique_ptr<Provider> provider = available_provider();
    if (!provider) return left_to_model();
    ModelStepEnd end =
        run_model_batches(services_, *provider, passage_, presets_, std::move(for_model_), report_);
    if (end.whole_queue) {
      try {
        label_with_user_categories(store_, *provider, account_id_, to_label_again_);
      } catch (const AiError& error) {
        // Otherwise each passage would ask the spent quota again, for the mails still to label.
        if (error.kind == AiError::Kind::rate_limited)
          pause_ai_until(services_, error.provider_id, error.reset);
        report_.errors.emplace_back(error.what());
      } catch (const Error& error) {
        report_.errors.emplace_back(error.what());
      }
    }
    passage_.on_progress(end.progress);
    return std::move(end.unsorted);
  }

 private:
  void review(const ParsedMail& mail) {
    if (mail.email.message_id && context_.answered_ids.contains(*mail.email.message_id) &&
        store::mark_already_answered(store_, account_id_, mail.uid)) {
      ++report_.newly_answered;
    }
    ++report_.skipped;
  }

  void decide(ParsedMail mail) {
    if (passage_.force) to_label_again_.insert(mail.uid);

    const std::string& sender = mail.email.from.email;
    Presort presort = rules::presort(mail.email, context_, presets_);
    if (is_from_a_stranger(presort.signals) &&
        !store::has_earlier_mail_from(store_, account_id_, sender, mail.uid)) {
      presort.signals.push_back(Signal::first_contact);
    }

    if (!presort.decision && !passage_.force) {
      if (store::is_placed_by_user(store_, account_id_, mail.uid, sender)) {
        ++report_.skipped;
        return;
      }
      presort.decision =
          verdict_from_history(store::sender_history(store_, account_id_, sender, mail.uid), presort.signals);
    }
    if (presort.decision) {
      store::save_triage(store_, account_id_, mail.uid, *presort.decision, std::nullopt, presort.signals);
      ++report_.by_rules;
    } else {
      for_model_.push_back({mail.uid, std::move(mail.email), std::move(presort.signals)});
    }
  }

  // Null once the report says why there is none.
  std::unique_ptr<Provider> available_provider() {
    try {
      std::unique_ptr<Provider> provider = providers::resolve_provider(services_, passage_.provider_id);
      const std::optional<Instant> pause_end = ai_paused_until(services_, passage_.provider_id);
      if (!pause_end) return provider;
      report_.ai_unavailable = ai::rate_limit_text(pause_end, services_.clock);
    } catch (const Error& error) {
      report_.ai_unavailable = error.what();
    }
    return nullptr;
  }

  const Services& services_;
  Store& store_;
  const Passage& passage_;
  const std::string& account_id_;
  const ClassifyContext context_;
  const std::vector<Preset> presets_;
  PassReport& report_;
  std::vector<WorkItem> for_model_;
  UidSet to_label_again_;
};

}  // namespace

std::vector<uint32_t> classify_pass(const Services& services, const AccountConfig& account,
                                    const Passage& passage, const std::vector<EmailMessage>& sent,
                                    const std::vector<uint32_t>& uids, PassReport& report) {
  std::vector<ParsedMail> mails = store::load_inbox_mails(services.store, account.id, uids);
  ClassifyPass pass(services, passage,
                    build_classify_context(account.email, store::account_addresses(services.store), sent,
                                           mails, services.clock.now()),
                    report);
  pass.sort_without_model(std::move(mails));
  return passage.ai ? pass.sort_with_model() : pass.left_to_model();
}

}  // namespace plivet::sync
