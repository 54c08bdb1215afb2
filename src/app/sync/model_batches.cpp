#include "app/sync/model_batches.hpp"

#include <deque>

#include "ai/triage.hpp"
#include "app/store/accounts.hpp"
#include "app/store/triage.hpp"
#include "app/sync/lessons.hpp"
#include "app/sync/model_pause.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::sync {
namespace {

constexpr std::size_t mails_per_request = 10;
constexpr int most_retries = 2;
constexpr int most_failed_passages = 3;
constexpr int most_outages_in_a_row = 3;
constexpr Duration wait_when_throttled = 8s;

using Mails = std::vector<const WorkItem*>;

struct PendingBatch {
  Mails mails;
  int retries = 0;
};

class ModelBatches {
 public:
  ModelBatches(const Services& services, const Provider& provider, const Passage& passage,
               const std::vector<Preset>& presets, PassReport& report)
      : services_(services), provider_(provider), passage_(passage), presets_(presets), report_(report) {}

  ModelStepEnd run(const std::vector<WorkItem>& work) {
    for (Mails& mails : chunks(mapped(work, [](const WorkItem& item) { return &item; }), mails_per_request)) {
      queue_.push_back({std::move(mails)});
    }
    while (!queue_.empty()) {
      const PendingBatch batch = std::move(queue_.front());
      queue_.pop_front();
      passage_.on_progress({passage_.account_id, SyncStage::ai, done_, work.size()});
      send(batch);
    }
    std::vector<uint32_t> unsorted;
    for (const WorkItem& item : work) {
      if (!sorted_.contains(item.uid)) unsorted.push_back(item.uid);
    }
    return {{passage_.account_id, SyncStage::done, done_, work.size()}, !cut_short_, std::move(unsorted)};
  }

 private:
  void send(const PendingBatch& batch) {
    const auto mails = mapped(batch.mails, [](const WorkItem* item) {
      return ai::MailToSort{item->email, item->signals};
    });
    try {
      take_verdicts(batch, ai::classify_batch(provider_, presets_, mails));
      outages_in_a_row_ = 0;
    } catch (const AiError& error) {
      // Quitting the program is not to be held against the mail.
      if (services_.lifetime.expired()) throw;
      if (error.kind == AiError::Kind::rate_limited) return stop_for_quota(error);
      outages_in_a_row_ = error.provider_unavailable() ? outages_in_a_row_ + 1 : 0;
      if (outages_in_a_row_ == most_outages_in_a_row) return stop_for_outage(error);
      retry_in_halves(batch, error);
    }
  }

  void take_verdicts(const PendingBatch& batch, std::vector<std::optional<ai::SortedMail>> slots) {
    Mails left_out;
    services_.store.transaction([&] {
      store::require_account_exists(services_.store, passage_.account_id);
      for (std::size_t index = 0; index < batch.mails.size(); ++index) {
        if (slots[index]) {
          save(*batch.mails[index], std::move(*slots[index]));
        } else {
          left_out.push_back(batch.mails[index]);
        }
      }
    });
    if (left_out.empty()) return;
    if (batch.retries == most_retries) {
      return give_up(left_out, fmt::format("{} mail(s) ignoré(s) par le modèle", left_out.size()));
    }
    queue_.push_back({std::move(left_out), batch.retries + 1});
  }

  void save(const WorkItem& item, ai::SortedMail sorted) {
    AiExtras extras{sorted.verdict.summary, sorted.verdict.needs_reply, sorted.verdict.model};
    if (contains(item.signals, Signal::already_answered)) {
      sorted.classification.importance = std::min(sorted.classification.importance, Importance::normal);
      extras.needs_reply = false;
    }
    store::save_triage(services_.store, passage_.account_id, item.uid, sorted.classification, extras,
                       item.signals);
    sorted_.insert(item.uid);
    ++report_.by_ai;
    ++done_;
  }

  // Smaller requests get round an answer that is too long, and isolate a mail that the provider refuses.
  void retry_in_halves(const PendingBatch& batch, const AiError& error) {
    if (text::contains(error.what(), "429")) services_.lifetime.sleep(wait_when_throttled);
    if (batch.retries == most_retries) {
      // An outage passes, and the mails must then be sorted like any other.
      return give_up(batch.mails, error.what(), !error.provider_unavailable());
    }

    const auto middle = batch.mails.begin() + std::ssize(batch.mails) / 2;
    for (Mails half : {Mails(middle, batch.mails.end()), Mails(batch.mails.begin(), middle)}) {
      if (!half.empty()) queue_.push_front({std::move(half), batch.retries + 1});
    }
  }

  void give_up(const Mails& mails, std::string reason, bool counted = true) {
    done_ += mails.size();
    if (counted)
      store::count_ai_failures(services_.store, passage_.account_id, mapped(mails, &WorkItem::uid));
    report_.errors.push_back(std::move(reason));
  }

  void stop_for_quota(const AiError& error) {
    pause_ai_until(services_, error.provider_id, error.reset);
    report_.ai_unavailable = error.what();
    stop();
  }

  // Every other batch would wait as long for the same answer. The mails left are sorted at the next passage,
  // like any other.
  void stop_for_outage(const AiError& error) {
    report_.errors.emplace_back(error.what());
    stop();
  }

  void stop() {
    queue_.clear();
    cut_short_ = true;
  }

  const Services& services_;
  const Provider& provider_;
  const Passage& passage_;
  const std::vector<Preset>& presets_;
  PassReport& report_;
  std::deque<PendingBatch> queue_;
  UidSet sorted_;
  std::size_t done_ = 0;
  int outages_in_a_row_ = 0;
  bool cut_short_ = false;
};

void drop_often_failed(std::vector<WorkItem>& work, const AiFailures& failures) {
  std::erase_if(work, [&](const WorkItem& item) {
    auto count = failures.find(item.uid);
    return count != failures.end() && count->second >= most_failed_passages;
  });
}

}  // namespace

ModelStepEnd run_model_batches(const Services& services, const Provider& provider, const Passage& passage,
                               std::vector<Preset> presets, std::vector<WorkItem> work, PassReport& report) {
  if (!passage.force) drop_often_failed(work, store::load_ai_failures(services.store, passage.account_id));
  append(presets, render_lessons(store::recent_user_choices(services.store)));
  return ModelBatches(services, provider, passage, presets, report).run(work);
}

}  // namespace plivet::sync
