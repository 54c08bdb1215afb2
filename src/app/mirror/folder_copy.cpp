#include "app/mirror/folder_copy.hpp"

#include <deque>
#include <future>

#include "base/lists.hpp"
#include "mail/imap/operations.hpp"

namespace plivet::sync {
namespace {

constexpr std::size_t whole_mails_per_batch = 50;
constexpr std::size_t previews_per_batch = 200;
// Bounds the threads, and the memory held by mail that is not stored yet.
constexpr std::size_t batches_in_flight = 4;

// Parses batches side by side while the next is being fetched, and stores them in order. Destroying it waits
// for the batches that it was given.
class BatchWriter {
 public:
  BatchWriter(const Services& services, std::string_view account_id, std::string_view folder,
              imap::Fetch extent)
      : services_(services), account_id_(account_id), folder_(folder), extent_(extent) {}

  void add(std::vector<FetchedMail> batch) {
    if (pending_.size() == batches_in_flight) collect_oldest();
    std::shared_future<Uids> previous = pending_.empty() ? std::shared_future<Uids>() : pending_.back();
    pending_.push_back(std::async(
        std::launch::async, [this, batch = std::move(batch), previous = std::move(previous)]() mutable {
          std::vector<ParsedMail> mails =
              parse_fetched(std::exchange(batch, {}), account_id_, services_.clock.now());
          if (previous.valid()) std::exchange(previous, {}).get();
          if (extent_ == imap::Fetch::whole) {
            store::upsert_messages(services_.store, folder_, mails);
          } else {
            store::upsert_previews(services_.store, folder_, mails);
          }
          return mapped(mails, &ParsedMail::uid);
        }));
  }

  // The UIDs stored.
  Uids finish() {
    while (!pending_.empty()) collect_oldest();
    return stored_;
  }

 private:
  void collect_oldest() {
    append(stored_, pending_.front().get());
    pending_.pop_front();
  }

  const Services& services_;
  std::string_view account_id_;
  std::string_view folder_;
  imap::Fetch extent_;
  Uids stored_;
  std::deque<std::shared_future<Uids>> pending_;
};

// Past these, a server that refuses every mail is not halved down to each of them: a failing batch is then
// passed over whole.
constexpr std::size_t most_mails_sought_out = 10;

}  // namespace

// One mail that the server will not give, or that it gives in a form that cannot be read, would fail each
// batch that it falls in, at every synchronisation, and so keep the mail after it from ever being stored. The
// batch is halved until that mail stands alone, and it is passed over. Servers tell of such a mail in words
// that also tell of a passing fault, such as « NO [SERVERBUG] ».
std::vector<FetchedMail> fetch_readable(ImapSession& session, const Uids& uids, imap::Fetch what,
                                        FolderCopy::Downloaded& downloaded) {
  try {
    return imap::fetch_mails(session, uids, what);
  } catch (const MailError& error) {
    // A connection that broke or ran out of time would fail every half alike.
    if (!session.connected()) throw;
    if (uids.size() == 1 || downloaded.passed_over.size() >= most_mails_sought_out) {
      append(downloaded.passed_over, uids);
      if (!downloaded.failure) downloaded.failure = error.what();
      return {};
    }
    const auto middle = uids.begin() + static_cast<std::ptrdiff_t>(uids.size() / 2);
    std::vector<FetchedMail> mails = fetch_readable(session, Uids(uids.begin(), middle), what, downloaded);
    append(mails, fetch_readable(session, Uids(middle, uids.end()), what, downloaded));
    return mails;
  }
}

FolderCopy::FolderCopy(const Services& services, ImapSession& session, std::string_view account_id,
                       std::string_view folder)
    : services_(services),
      session_(session),
      account_id_(account_id),
      folder_(folder),
      opened_(session.examine(folder)),
      state_(state_still_valid(services.store, account_id, folder, opened_.uid_validity)) {}

Uids FolderCopy::missing(const Uids& uids) const {
  UidSet known = store::local_uids(services_.store, account_id_, folder_);
  Uids missing;
  for (uint32_t uid : uids) {
    if (known.insert(uid).second) missing.push_back(uid);
  }
  return missing;
}

FolderCopy::Downloaded FolderCopy::download(const Uids& uids, const Download& how) {
  BatchWriter writer(services_, account_id_, folder_, how.what);
  Downloaded downloaded;
  std::size_t arrived = 0;
  for (const Uids& batch :
       chunks(uids, how.what == imap::Fetch::whole ? whole_mails_per_batch : previews_per_batch)) {
    if (how.before_batch) how.before_batch(arrived);
    std::vector<FetchedMail> mails = fetch_readable(session_, batch, how.what, downloaded);
    for (FetchedMail& mail : mails) mail.seen |= how.as_seen;
    arrived += mails.size();
    writer.add(std::move(mails));
  }
  downloaded.stored = writer.finish();
  return downloaded;
}

std::optional<int64_t> FolderCopy::unlisted_from(const Uids& listed) const {
  if (opened_.uid_next == 0) return std::nullopt;
  // A server that gives too low a UIDNEXT has still listed what it listed.
  return std::max<int64_t>(opened_.uid_next, int64_t{highest(listed)} + 1);
}

void FolderCopy::save_state(uint32_t last_uid) const {
  // A server that leaves its UIDVALIDITY out once has not renumbered the folder. Saving 0 would make the next
  // opening that gives it look like a renumbering, and forget all that is known of the folder.
  const uint32_t uid_validity =
      opened_.uid_validity == 0 && state_ ? state_->uid_validity : opened_.uid_validity;
  store::save_folder_state(services_.store, account_id_, folder_, {uid_validity, last_uid});
}

bool same_numbering(const std::optional<FolderState>& state, uint32_t uid_validity) {
  // A server that gives no UIDVALIDITY has not said that anything changed.
  return uid_validity == 0 || !state || state->uid_validity == uid_validity;
}

std::optional<FolderState> state_still_valid(Store& store, std::string_view account_id,
                                             std::string_view folder, uint32_t uid_validity) {
  std::optional<FolderState> state = store::folder_state(store, account_id, folder);
  if (same_numbering(state, uid_validity)) return state;
  // Read again under the lock: another process may have found the change first and forgotten the folder, and
  // what it set aside would then be taken for what an earlier renumbering left.
  return store.transaction([&]() -> std::optional<FolderState> {
    state = store::folder_state(store, account_id, folder);
    if (same_numbering(state, uid_validity)) return state;
    store::forget_folder(store, account_id, folder);
    return std::nullopt;
  });
}

Uids uids_of(const std::vector<SeenState>& window) {
  return mapped(window, &SeenState::uid);
}

uint32_t lowest(const Uids& uids) {
  return uids.empty() ? 0 : std::ranges::min(uids);
}

uint32_t highest(const Uids& uids) {
  return uids.empty() ? 0 : std::ranges::max(uids);
}

}  // namespace plivet::sync
