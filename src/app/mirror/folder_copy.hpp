#pragma once

#include "app/mirror/fetch.hpp"
#include "app/services/services.hpp"

namespace plivet::sync {

// The steps by which the local copy of one folder follows the server. None changes anything on the server.
class FolderCopy {
 public:
  // Opens the folder read-only. If its UIDs have come to name other mails, all that was known of it is
  // forgotten first.
  FolderCopy(const Services& services, ImapSession& session, std::string_view account_id,
             std::string_view folder);

  // What the last synchronisation saved.
  const std::optional<FolderState>& state() const { return state_; }
  uint32_t last_uid() const { return state_ ? state_->last_uid : 0; }
  std::optional<uint32_t> count_on_server() const { return opened_.exists; }
  // The UID from which the server had numbered no mail yet when the folder was opened, beyond those it has
  // listed since; none if it did not say.
  std::optional<int64_t> unlisted_from(const Uids& listed) const;

  std::vector<SeenState> window(uint32_t limit) {
    return fetch_flags(session_, opened_.exists.value_or(0), limit);
  }

  // Those that are not stored, in order and without repeats.
  Uids missing(const Uids& uids) const;

  struct Download {
    imap::Fetch what = imap::Fetch::whole;
    bool as_seen = false;
    // Told how many mails have come so far.
    std::function<void(std::size_t)> before_batch;
  };
  struct Downloaded {
    Uids stored;  // those that came and parsed
    // Those that the server would not give, or gave in a form that could not be read. They are not stored,
    // and so are asked for again next time.
    Uids passed_over;
    std::optional<std::string> failure;  // the reason given for the first of them
  };
  // Fetches and stores these mails. A failure that is not one mail's keeps the batches before it.
  Downloaded download(const Uids& uids, const Download& how);

  void save_state(uint32_t last_uid) const;

 private:
  const Services& services_;
  ImapSession& session_;
  const std::string account_id_;
  const std::string folder_;
  const imap::OpenedFolder opened_;
  std::optional<FolderState> state_;
};

// Fetches these mails of the open folder. One that the server will not give, or gives in a form that cannot
// be read, is passed over into `downloaded` rather than fail the others with it.
std::vector<FetchedMail> fetch_readable(ImapSession& session, const Uids& uids, imap::Fetch what,
                                        FolderCopy::Downloaded& downloaded);

// Whether the folder's UIDs still name the mails that they named when the state was saved.
bool same_numbering(const std::optional<FolderState>& state, uint32_t uid_validity);

// What the last synchronisation of a folder saved, unless its UIDs have come to name other mails: then all
// that was known of the folder is forgotten first.
std::optional<FolderState> state_still_valid(Store& store, std::string_view account_id,
                                             std::string_view folder, uint32_t uid_validity);

Uids uids_of(const std::vector<SeenState>& window);
// 0 for none.
uint32_t lowest(const Uids& uids);
uint32_t highest(const Uids& uids);

}  // namespace plivet::sync
