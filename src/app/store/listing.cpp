#include "app/store/listing.hpp"

#include <deque>
#include <future>

#include <fmt/ranges.h>

#include "app/store/accounts.hpp"
#include "app/store/decisions.hpp"
#include "app/store/presets.hpp"
#include "app/store/settings.hpp"
#include "base/clock.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/precedence.hpp"

namespace plivet::store {
namespace {

constexpr int most_older_unseen = 500;
constexpr std::size_t batch_size = 200;
constexpr std::size_t batches_in_flight = 4;
// About twice the JSON of a usual mail.
constexpr std::size_t ample_row_bytes = 6 << 10;

// Each picks the UIDs of some mails of folder ?2 of account ?1, in the order of the listing: its newest
// mails, then the unseen ones that come after mail ?3 (from the start when it is NULL). Each walks an index
// in that order, where one statement for both would sort them twice. A row under what is no UID is passed
// over, as a row that does not read is, rather than fail the listing or count among the newest; the plus
// keeps SQLite from walking the UIDs instead of the dates.
constexpr std::string_view newest_mails = R"(
    SELECT uid FROM messages WHERE account_id = ?1 AND folder = ?2
      AND typeof(uid) = 'integer' AND +uid BETWEEN 0 AND 4294967295
    ORDER BY date DESC, uid DESC LIMIT ?3)";
constexpr std::string_view unseen_after = R"(
    SELECT uid FROM messages WHERE account_id = ?1 AND folder = ?2 AND seen = 0
      AND typeof(uid) = 'integer' AND +uid BETWEEN 0 AND 4294967295 AND (?3 IS NULL OR (date, uid) <
        (SELECT date, uid FROM messages WHERE account_id = ?1 AND folder = ?2 AND uid = ?3))
    ORDER BY date DESC, uid DESC LIMIT ?4)";
// Given `uid IN (…)`, SQLite would rather walk the whole folder by date.
constexpr std::string_view among_uids = R"(
    SELECT DISTINCT uid FROM json_each(?3) wanted
    CROSS JOIN messages ON account_id = ?1 AND folder = ?2 AND uid = wanted.value
    ORDER BY date DESC, uid DESC)";

// The mails are read in the order in which they were picked, so that SQLite never sorts their texts.
constexpr std::string_view picked_mails = R"(
    SELECT m.uid, m.seen, m.email, t.classification, t.summary, coalesce(t.needs_reply, FALSE), t.model,
           t.signals, r.uid IS NOT NULL, c.bucket, c.category, c.folder_id, f.id, m.flagged, s.uid IS NOT NULL
    FROM json_each(?3) picked
    CROSS JOIN messages m ON m.account_id = ?1 AND m.folder = ?2 AND m.uid = picked.value
    LEFT JOIN stars s USING (account_id, folder, uid)
    LEFT JOIN ai_labels l USING (account_id, folder, uid)
    LEFT JOIN folders f ON f.id = l.folder_id
    LEFT JOIN triage t USING (account_id, folder, uid)
    LEFT JOIN replies r USING (account_id, folder, uid)
    LEFT JOIN user_choices c USING (account_id, folder, uid))";

using OptionalText = std::optional<std::string>;

// A row as it leaves the database, its JSON still unread.
struct CopiedRow {
  MailRow row;
  std::string email;
  OptionalText classification;
  OptionalText signals;
  OptionalText ai_label;
};

CopiedRow copy_row(Row columns) {
  CopiedRow copy;
  copy.row.uid = columns.next<uint32_t>();
  copy.row.seen = columns.next<bool>();
  copy.email = columns.next<std::string>();
  copy.classification = columns.next<OptionalText>();
  copy.row.summary = columns.next<OptionalText>();
  copy.row.needs_reply = columns.next<bool>();
  copy.row.model = columns.next<OptionalText>();
  copy.signals = columns.next<OptionalText>();
  copy.row.replied = columns.next<bool>();
  copy.row.choice = columns.next<Choice>();
  copy.ai_label = columns.next<OptionalText>();
  copy.row.flagged = columns.next<bool>();
  copy.row.starred = columns.next<bool>();
  return copy;
}

// Nothing for a mail whose stored JSON does not read, when it is to be left out.
std::optional<MailRow> mail_row_from_sql(const rules::Precedence& precedence, std::string_view folder,
                                         Unreadable unreadable, CopiedRow& copy) {
  MailRow& row = copy.row;
  if (unreadable == Unreadable::fails) {
    try {
      row.email = json::read<EmailMessage>(copy.email);
    } catch (const json::ReadError&) {
      // The reader's words are English, and may quote the mail.
      fail("la copie enregistrée du mail {} est illisible : elle est incomplète ou abîmée", row.uid);
    }
  } else if (auto email = json::try_read<EmailMessage>(copy.email)) {
    row.email = std::move(*email);
  } else {
    return std::nullopt;
  }
  if (copy.classification) row.classification = json::try_read<Classification>(*copy.classification);
  if (copy.signals) row.signals = json::try_read<std::vector<Signal>>(*copy.signals).value_or(row.signals);
  if (!is_inbox(folder)) row.folder = folder;
  precedence.apply(row, copy.ai_label);
  return std::move(row);
}

rules::Precedence load_precedence(Store& store) {
  return {account_addresses(store), list_sender_rules(store), list_presets(store),
          read_setting<std::string>(store, keys::important_folder), store.clock().now()};
}

// Named without a word of its content, which may be what broke it.
void log_unreadable(std::string_view account_id, std::string_view folder, const std::vector<uint32_t>& uids) {
  if (uids.empty()) return;
  log_line("[mails] compte {}, dossier « {} » : mail illisible laissé de côté, UID {}", account_id, folder,
           fmt::join(uids, ", "));
}

// Reads the mails in batches. This thread only copies them from the database, holding the lock for one batch
// at a time; meanwhile others decode them and `gather(Batch&, MailRow)`. Batches come back to `collect` in
// order, with their copies, which this thread frees: freed by the others, they would hold the allocator's
// lock against the copying of the next batch. A mail left out is logged once per call.
template <class Batch, class Gather, class Collect>
void read_in_batches(Store& store, std::string_view account_id, std::string_view folder,
                     const std::vector<uint32_t>& uids, Unreadable unreadable_mail, std::size_t room_per_row,
                     Gather gather, Collect collect) {
  const rules::Precedence precedence = load_precedence(store);
  struct Decoded {
    Batch batch;
    std::vector<uint32_t> unreadable;
    std::vector<CopiedRow> copies;
  };
  auto decode = [&](std::vector<CopiedRow> copies) {
    Decoded decoded;
    decoded.batch.reserve(copies.size() * room_per_row);
    for (CopiedRow& copy : copies) {
      const uint32_t uid = copy.row.uid;
      if (std::optional<MailRow> row = mail_row_from_sql(precedence, folder, unreadable_mail, copy))
        gather(decoded.batch, std::move(*row));
      else
        decoded.unreadable.push_back(uid);
    }
    decoded.copies = std::move(copies);
    return decoded;
  };

  const auto policy = uids.size() > batch_size ? std::launch::async : std::launch::deferred;
  std::deque<std::future<Decoded>> decoding;
  std::vector<uint32_t> unreadable;
  auto collect_down_to = [&](std::size_t count) {
    for (; decoding.size() > count; decoding.pop_front()) {
      Decoded decoded = decoding.front().get();
      append(unreadable, std::move(decoded.unreadable));
      collect(std::move(decoded.batch));
    }
  };
  for (const std::vector<uint32_t>& some : chunks(uids, batch_size)) {
    std::vector<CopiedRow> copies;
    copies.reserve(some.size());
    store.for_each_readable([&](Row row) { copies.push_back(copy_row(row)); }, picked_mails, account_id,
                            folder, some);
    decoding.push_back(std::async(policy, decode, std::move(copies)));
    collect_down_to(batches_in_flight);
  }
  collect_down_to(0);
  log_unreadable(account_id, folder, unreadable);
}

std::vector<MailRow> read_rows(Store& store, std::string_view account_id, std::string_view folder,
                               const std::vector<uint32_t>& uids, Unreadable unreadable) {
  using Rows = std::vector<MailRow>;
  Rows rows;
  rows.reserve(uids.size());
  read_in_batches<Rows>(
      store, account_id, folder, uids, unreadable, 1,
      [](Rows& batch, MailRow row) { batch.push_back(std::move(row)); },
      [&](Rows batch) { append(rows, std::move(batch)); });
  return rows;
}

std::optional<MailRow> one_mail_row(Store& store, std::string_view account_id, std::string_view folder,
                                    uint32_t uid, Unreadable unreadable) {
  std::vector<MailRow> rows = find_mail_rows(store, account_id, folder, {uid}, unreadable);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

}  // namespace

std::vector<uint32_t> listed_uids(Store& store, std::string_view account_id, std::string_view folder,
                                  uint32_t limit) {
  std::vector<uint32_t> uids = store.query<uint32_t>(newest_mails, account_id, folder, limit);
  // A folder that held fewer has no older mail.
  if (uids.size() < limit) return uids;
  const std::optional<uint32_t> last = uids.empty() ? std::nullopt : std::optional(uids.back());
  append(uids, store.query<uint32_t>(unseen_after, account_id, folder, last, most_older_unseen));
  return uids;
}

std::vector<MailRow> list_mail_rows(Store& store, std::string_view account_id, std::string_view folder,
                                    uint32_t limit) {
  return read_rows(store, account_id, folder, listed_uids(store, account_id, folder, limit),
                   Unreadable::left_out);
}

void write_mail_rows(json::Writer& array, Store& store, std::string_view account_id, std::string_view folder,
                     uint32_t limit, const std::function<void(MailRow&)>& adjust) {
  const std::vector<uint32_t> uids = listed_uids(store, account_id, folder, limit);
  array.reserve(uids.size() * ample_row_bytes);
  auto write_row = [&](json::Writer& batch, MailRow row) {
    if (adjust) adjust(row);
    json::write(batch, row);
  };
  read_in_batches<json::Writer>(store, account_id, folder, uids, Unreadable::left_out, ample_row_bytes,
                                write_row, [&](json::Writer batch) {
                                  if (std::string rows = batch.take(); !rows.empty()) array.raw(rows);
                                });
}

void visit_mail_rows(Store& store, std::string_view account_id, std::string_view folder,
                     const std::vector<uint32_t>& uids, const std::function<void(const MailRow&)>& visit) {
  struct NothingKept {
    void reserve(std::size_t) {}
  };
  read_in_batches<NothingKept>(
      store, account_id, folder, uids, Unreadable::left_out, 0,
      [&](NothingKept&, const MailRow& row) { visit(row); }, [](NothingKept) {});
}

std::vector<MailRow> find_mail_rows(Store& store, std::string_view account_id, std::string_view folder,
                                    const std::vector<uint32_t>& uids, Unreadable unreadable) {
  return read_rows(store, account_id, folder, store.query<uint32_t>(among_uids, account_id, folder, uids),
                   unreadable);
}

std::optional<MailRow> find_mail_row(Store& store, std::string_view account_id, std::string_view folder,
                                     uint32_t uid) {
  return one_mail_row(store, account_id, folder, uid, Unreadable::fails);
}

std::optional<MailRow> find_stored_mail(Store& store, std::string_view account_id, std::string_view folder,
                                        uint32_t uid, Unreadable unreadable) {
  if (uid == 0) return std::nullopt;
  if (auto row = one_mail_row(store, account_id, folder, uid, unreadable)) return row;
  std::optional<MailRow> hit = one_mail_row(store, account_id, search_label(folder), uid, unreadable);
  if (hit) hit->folder = folder == inbox_folder ? std::nullopt : std::optional<std::string>(folder);
  return hit;
}

MailRow load_stored_mail(Store& store, std::string_view account_id, std::optional<std::string_view> folder,
                         uint32_t uid) {
  return value_or_fail(find_stored_mail(store, account_id, folder.value_or(inbox_folder), uid),
                       "mail introuvable");
}

std::vector<ForwardOf> find_message_id(Store& store, std::string_view account_id,
                                       std::string_view message_id) {
  auto places = store.query_readable<std::tuple<std::string, uint32_t>>(R"(
      SELECT folder, uid FROM messages
      WHERE account_id = ?1 AND CASE WHEN json_valid(email) THEN json_extract(email, '$.message_id') END = ?2
      ORDER BY folder, uid)",
                                                                        account_id, message_id);
  const std::string hits = search_label("");
  return mapped(places, [&](const auto& place) {
    const auto& [folder, uid] = place;
    return ForwardOf{std::string(text::strip_prefix(folder, hits).value_or(folder)), uid};
  });
}

std::vector<MailRow> find_by_message_ids(Store& store, std::string_view account_id, std::string_view folder,
                                         const std::vector<std::string>& message_ids) {
  const auto uids = store.query_readable<uint32_t>(R"(
      SELECT uid FROM messages
      WHERE account_id = ?1 AND folder = ?2
        AND CASE WHEN json_valid(email) THEN json_extract(email, '$.message_id') END
          IN (SELECT value FROM json_each(?3))
      ORDER BY date DESC, uid DESC)",
                                                   account_id, folder, message_ids);
  return read_rows(store, account_id, folder, uids, Unreadable::left_out);
}

}  // namespace plivet::store
