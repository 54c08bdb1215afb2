#include "app/sync/fetch_phase.hpp"

#include "app/mailbox/session.hpp"
#include "app/mirror/folder_copy.hpp"
#include "app/mirror/folders.hpp"
#include "app/store/triage.hpp"
#include "app/sync/gmail_filters.hpp"
#include "base/lists.hpp"
#include "core/precedence.hpp"
#include "mail/providers/hosts.hpp"

namespace plivet::sync {
namespace {

constexpr uint32_t least_sent_window = 100;
constexpr std::size_t most_new_mails = 1000;
constexpr uint32_t older_mails_window = 5000;

class FetchPhase {
 public:
  FetchPhase(const Services& services, const AccountConfig& account, const OnProgress& on_progress)
      : services_(services),
        account_(account),
        on_progress_(on_progress),
        session_(imap::connect_with_timeout(account, auth::account_credentials(services, account),
                                            services.lifetime)) {}

  FetchOutcome run(uint32_t limit) && {
    if (autoconfig::is_gmail(account_.imap.host) && !gmail_filters_respected(services_.store)) {
      outcome_.gmail_error =
          failure_of([&] { restore_filtered_mail(services_.store, session_, account_.id); });
    }
    read_sent_folder(limit);
    read_inbox(limit);
    outcome_.older_error = failure_of([&] { read_older_mail(); });
    return std::move(outcome_);
  }

 private:
  // For a step that the passage can do without, as long as its time is not up.
  std::optional<std::string> failure_of(const std::function<void()>& step) const {
    try {
      step();
      return std::nullopt;
    } catch (const Error& error) {
      if (services_.lifetime.expired()) throw;
      return error.what();
    }
  }

  void read_sent_folder(uint32_t limit) {
    on_progress_({account_.id, SyncStage::sent});
    const std::optional<std::string> folder = find_sent_folder(session_);
    if (!folder) return;
    sync_sent_folder(services_, session_, account_.id, *folder, std::max(limit, least_sent_window));
    outcome_.sent =
        mapped(parse_fetched(sent_headers(*folder), account_.id, services_.clock.now()), &ParsedMail::email);
  }

  // One sent mail that the server will not give would fail this reading at every passage, while the others
  // tell as well whom the user writes to and what was answered.
  std::vector<FetchedMail> sent_headers(const std::string& folder) {
    try {
      return fetch_headers(session_, folder, sent_mails_consulted, imap::Fetch::headers).mails;
    } catch (const MailError&) {
      if (!session_.connected()) throw;
    }
    const Uids newest =
        uids_of(fetch_flags(session_, session_.examine(folder).exists.value_or(0), sent_mails_consulted));
    FolderCopy::Downloaded passed_over;
    std::vector<FetchedMail> mails = fetch_readable(session_, newest, imap::Fetch::headers, passed_over);
    std::ranges::stable_sort(mails, std::greater(), &FetchedMail::uid);
    return mails;
  }

  void read_inbox(uint32_t limit) {
    on_progress_({account_.id, SyncStage::inbox});
    FolderCopy inbox(services_, session_, account_.id, inbox_folder);
    std::vector<SeenState> window = inbox.window(limit);
    const uint32_t window_start = extend_to_oldest_unseen(window);
    const std::vector<SeenState> seen_changes =
        store::seen_changes(services_.store, account_.id, inbox_folder, window);

    Uids on_server = uids_of(window);
    uint32_t last_uid = std::max(highest(on_server), inbox.last_uid());
    if (inbox.state()) append(on_server, arrived_after(inbox.last_uid()));
    download_new_mail(inbox, on_server);

    store::update_seen(services_.store, account_.id, inbox_folder, seen_changes);
    if (auto flagged = best_effort([&] { return session_.uid_search("FLAGGED"); })) {
      store::sync_flagged(services_.store, account_.id, inbox_folder, *flagged);
    }
    if (!window.empty()) {
      store::drop_vanished(services_.store, account_.id, inbox_folder, on_server, window_start,
                           inbox.unlisted_from(on_server));
    }
    // While mail is deferred the mark stays, so that the next passage finds it again.
    last_uid = std::max(last_uid, highest(outcome_.uids));
    inbox.save_state(deferred_.empty() ? last_uid : inbox.last_uid());
    newest_uid_ = last_uid;
  }

  // Old unseen mail is always listed, so its state must follow the server too. Answers the UID from which the
  // window holds every mail of the server, so that an old unseen mail it no longer lists is known to be gone.
  uint32_t extend_to_oldest_unseen(std::vector<SeenState>& window) {
    const uint32_t window_start = lowest(uids_of(window));
    const auto oldest = store::oldest_unseen_uid(services_.store, account_.id, inbox_folder);
    if (!oldest || *oldest >= window_start) return window_start;
    session_.uid_fetch_range({*oldest, window_start - 1}, imap::Fetch::flags, [&](const FetchedMail& mail) {
      window.push_back({mail.uid, mail.seen});
    });
    return *oldest;
  }

  Uids arrived_after(uint32_t uid) {
    return session_.uid_search(fmt::format("UID {}:*", uid == UINT32_MAX ? uid : uid + 1));
  }

  void download_new_mail(FolderCopy& inbox, const Uids& on_server) {
    Uids wanted = inbox.missing(on_server);
    std::ranges::sort(wanted, std::greater());
    for (std::size_t index = most_new_mails; index < wanted.size(); ++index) deferred_.insert(wanted[index]);
    keep_first(wanted, most_new_mails);

    outcome_.deferred = deferred_.size();
    // Noted before they come down, so that however the passage ends, the next one with the model sorts them.
    store::owe_ai_sorting(services_.store, account_.id, wanted, services_.clock.now() - rules::old_age);
    FolderCopy::Downloaded downloaded =
        inbox.download(wanted, {.before_batch = [&](std::size_t done) {
                         on_progress_({account_.id, SyncStage::inbox, done, wanted.size()});
                       }});
    outcome_.uids = std::move(downloaded.stored);
    // Left for later as the deferred ones are, so that nothing takes them for stored.
    deferred_.insert(downloaded.passed_over.begin(), downloaded.passed_over.end());
    outcome_.passed_over = downloaded.passed_over.size();
    outcome_.passed_over_error = std::move(downloaded.failure);
  }

  // A mail stored as a preview is never downloaded again. So the deferred ones, and any that came in a moment
  // ago, are left to the next passage, which takes them whole and sorts them.
  void read_older_mail() {
    sync_folder(services_, session_, account_.id, inbox_folder, older_mails_window,
                [&](uint32_t uid) { return uid > newest_uid_ || deferred_.contains(uid); });
  }

  const Services& services_;
  const AccountConfig& account_;
  const OnProgress& on_progress_;
  ImapSession session_;
  FetchOutcome outcome_;
  UidSet deferred_;
  uint32_t newest_uid_ = 0;
};

}  // namespace

FetchOutcome fetch_phase(const Services& services, const AccountConfig& account, uint32_t limit,
                         const OnProgress& on_progress) {
  return FetchPhase(services, account, on_progress).run(limit);
}

}  // namespace plivet::sync
