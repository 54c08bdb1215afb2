#include "app/store/mail_cache.hpp"

#include <map>

#include "app/store/accounts.hpp"
#include "app/store/settings.hpp"
#include "base/clock.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/scheduled_item.hpp"

namespace plivet::store {
namespace {

// What only Plivet knows of a mail, kept under its folder and UID beside the stored copy in `messages`.
constexpr std::string_view local_tables[] = {"triage",    "user_choices", "replies",  "reply_drafts",
                                             "ai_labels", "stars",        "reminders"};

constexpr std::string_view lost_original =
    "le serveur a renuméroté les mails de ce dossier : le mail d'origine n'est plus identifiable";

constexpr std::string_view set_aside_prefix = "renuméroté:";

// Where what only Plivet knows of a renumbered folder's mails waits, under their former UIDs, until they are
// stored again under their new ones. No UID of the new numbering can reach it there.
std::string set_aside_label(std::string_view folder) {
  return std::string(set_aside_prefix).append(folder);
}

// Whether a job is a forward that keeps the Message-ID of its mail, and so finds that mail again when it
// leaves, wherever it is then.
std::string knows_its_forward(std::string_view job) {
  return fmt::format("json_extract({}, '$.forwarded.message_id') IS NOT NULL", job);
}

// A scheduled reply, or a forward, names its mail by folder and UID in its job, and a reply in the list's
// columns too.
void follow_scheduled_sends(Store& store, std::string_view account_id, std::string_view from_folder,
                            uint32_t old_uid, std::string_view to_folder, uint32_t new_uid) {
  store.execute(R"(
      UPDATE scheduled_sends SET job = json_replace(job, '$.folder', ?4, '$.uid', ?5), folder = ?4, uid = ?5
      WHERE account_id = ?1 AND CASE WHEN json_valid(job)
        THEN json_extract(job, '$.folder') = ?2 AND json_extract(job, '$.uid') = ?3 END)",
                account_id, from_folder, old_uid, to_folder, new_uid);
  store.execute(R"(
      UPDATE scheduled_sends SET job = json_replace(job, '$.forward', json_array(?4, ?5))
      WHERE account_id = ?1 AND CASE WHEN json_valid(job)
        THEN json_extract(job, '$.forward[0]') = ?2 AND json_extract(job, '$.forward[1]') = ?3 END)",
                account_id, from_folder, old_uid, to_folder, new_uid);
}

void move_local_rows(Store& store, std::string_view account_id, std::string_view from_folder,
                     uint32_t old_uid, std::string_view to_folder, uint32_t new_uid) {
  store.transaction([&] {
    for (std::string_view table : local_tables) {
      store.execute(fmt::format("UPDATE OR REPLACE {} SET folder = ?4, uid = ?5 "
                                "WHERE account_id = ?1 AND folder = ?2 AND uid = ?3",
                                table),
                    account_id, from_folder, old_uid, to_folder, new_uid);
    }
    follow_scheduled_sends(store, account_id, from_folder, old_uid, to_folder, new_uid);
    // Once it has left this inbox UID, the mail is no longer a mail of a bin.
    if (from_folder == inbox_folder) {
      store.execute("DELETE FROM binned_mails WHERE account_id = ?1 AND uid = ?2", account_id, old_uid);
    }
  });
}

// The UID under which a mail of this Message-ID was known before the folder was renumbered, if what was known
// of it is set aside. Of two such mails, the later.
std::optional<uint32_t> former_uid(Store& store, std::string_view folder, const EmailMessage& email) {
  if (!email.message_id) return std::nullopt;
  constexpr std::string_view sql = R"(
      SELECT max(uid) FROM renumbered_mails WHERE account_id = ?1 AND folder = ?2 AND message_id = ?3)";
  return store.query<std::optional<uint32_t>>(sql, email.account_id, folder, *email.message_id).at(0);
}

// The inbox UID under which what was known of a mail of this Message-ID stays since the mail was moved out of
// the inbox. Of two such mails, the later.
std::optional<uint32_t> uid_before_leaving(Store& store, const EmailMessage& email) {
  if (!email.message_id) return std::nullopt;
  constexpr std::string_view sql =
      "SELECT max(uid) FROM binned_mails WHERE account_id = ?1 AND message_id = ?2";
  return store.query<std::optional<uint32_t>>(sql, email.account_id, *email.message_id).at(0);
}

bool is_stored(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid) {
  return store.exists("SELECT 1 FROM messages WHERE account_id = ?1 AND folder = ?2 AND uid = ?3", account_id,
                      folder, uid);
}

void take_back_local_rows(Store& store, std::string_view folder, uint32_t former_uid,
                          const ParsedMail& mail) {
  const std::string_view account_id = mail.email.account_id;
  move_local_rows(store, account_id, set_aside_label(folder), former_uid, folder, mail.uid);
  store.execute("DELETE FROM renumbered_mails WHERE account_id = ?1 AND folder = ?2 AND uid = ?3", account_id,
                folder, former_uid);
}

// A mail that the folder `copy_in` already stores under this UID is written as it is stored there, and from
// `json` only when it is not.
void write_mail(Store& store, std::string_view folder, uint32_t uid, bool seen, const EmailMessage& email,
                std::string_view json, std::optional<std::string_view> copy_in) {
  store.execute(R"(
      INSERT INTO messages (account_id, folder, uid, seen, date, email, received_at)
      VALUES (?1, ?2, ?3, ?4, ?5,
              coalesce((SELECT email FROM messages WHERE account_id = ?1 AND folder = ?8 AND uid = ?3), ?6),
              datetime(?7))
      ON CONFLICT(account_id, folder, uid) DO UPDATE SET seen = excluded.seen, email = excluded.email
      WHERE seen != excluded.seen OR email != excluded.email)",
                email.account_id, folder, uid, seen, to_rfc3339(email.date), json,
                to_rfc3339_z(store.clock().now()), copy_in);
}

// A mail that comes back to the inbox, whether an undo, a restore, a move or another mail program brought it,
// takes back what was known of it under its former UID.
void take_back_after_leaving(Store& store, const ParsedMail& mail) {
  const std::optional<uint32_t> former = uid_before_leaving(store, mail.email);
  if (former && *former != mail.uid) {
    move_local_rows(store, mail.email.account_id, inbox_folder, *former, inbox_folder, mail.uid);
  }
}

// A mail stored for the first time since its folder was renumbered, or in the inbox since it left it, takes
// back what was known of it.
void write_mails(Store& store, std::string_view folder, const std::vector<ParsedMail>& mails,
                 std::optional<std::string_view> copy_in) {
  std::vector<std::string> texts =
      mapped(mails, [](const ParsedMail& mail) { return json::write(mail.email); });
  std::vector<std::string_view> accounts;
  for (const ParsedMail& mail : mails) append_unique(accounts, mail.email.account_id);
  store.transaction([&] {
    // A passage that began before its account was removed would leave mail that nothing lists or deletes.
    for (std::string_view account_id : accounts) require_account_exists(store, account_id);
    for (std::size_t index = 0; index < mails.size(); ++index) {
      const ParsedMail& mail = mails[index];
      const bool stored_already = is_stored(store, mail.email.account_id, folder, mail.uid);
      std::optional<uint32_t> former = former_uid(store, folder, mail.email);
      if (stored_already) former.reset();
      write_mail(store, folder, mail.uid, mail.seen, mail.email, texts[index], copy_in);
      if (former) {
        take_back_local_rows(store, folder, *former, mail);
      } else if (folder == inbox_folder && !stored_already) {
        take_back_after_leaving(store, mail);
      }
    }
  });
}

void delete_local_rows(Store& store, std::string_view account_id, std::string_view folder) {
  for (std::string_view table : local_tables) {
    store.execute(fmt::format("DELETE FROM {} WHERE account_id = ?1 AND folder = ?2", table), account_id,
                  folder);
  }
}

// The place given by `place`, which begins with the folder ?2, under the folder ?3 instead.
std::string renamed(std::string_view place) {
  return fmt::format("?3 || substr({}, length(?2) + 1)", place);
}

// Whether the place is the folder ?2 or lies under it, with the delimiter ?4 (there are no subfolders without
// one).
std::string is_under(std::string_view place) {
  return fmt::format("({0} = ?2 OR (?4 != '' AND substr({0}, 1, length(?2) + length(?4)) = ?2 || ?4))",
                     place);
}

// Runs `assign` on the rows of `table` whose place, given by `place`, is the folder `from` or lies under it.
void rename_places(Store& store, std::string_view table, std::string_view place, std::string_view assign,
                   std::string_view account_id, std::string_view from, std::string_view to,
                   std::string_view delimiter) {
  store.execute(
      fmt::format("UPDATE OR REPLACE {} SET {} WHERE account_id = ?1 AND {}", table, assign, is_under(place)),
      account_id, from, to, delimiter);
}

// The folders that the object at `path` of the setting `key` gives as its values, which are the folder `from`
// or lie under it, are given at their new place.
void rename_in_object(Store& store, std::string_view key, std::string_view path, std::string_view from,
                      std::string_view to, std::string_view delimiter) {
  store.execute(fmt::format(R"(
      UPDATE settings SET value = json_set(value, '{0}', json((
        SELECT json_group_object(key, iif({1}, {2}, value)) FROM json_each(settings.value, '{0}'))))
      WHERE key = ?1 AND json_valid(value) AND json_type(value, '{0}') = 'object')",
                            path, is_under("value"), renamed("value")),
                key, from, to, delimiter);
}

// Likewise the folder that the text at `path` gives.
void rename_in_text(Store& store, std::string_view key, std::string_view path, std::string_view from,
                    std::string_view to, std::string_view delimiter) {
  const std::string place = fmt::format("json_extract(value, '{}')", path);
  store.execute(fmt::format(R"(
      UPDATE settings SET value = json_set(value, '{}', {})
      WHERE key = ?1 AND json_valid(value) AND json_type(value, '{}') = 'text' AND {})",
                            path, renamed(place), path, is_under(place)),
                key, from, to, delimiter);
}

// How many elements the array at `path` of the setting `key` holds, 0 when there is none.
int64_t elements_in_setting(Store& store, std::string_view key, std::string_view path) {
  const auto counts = store.query<std::optional<int64_t>>(
      "SELECT CASE WHEN json_valid(value) THEN json_array_length(value, ?2) END FROM settings WHERE key = ?1",
      key, path);
  return counts.empty() ? 0 : counts.front().value_or(0);
}

// The account's filing hints that name the folder `from`, or one under it, name it at its new place, and so
// do the last filings, which an undo takes back by the folder that they moved mail to.
void rename_in_hints(Store& store, std::string_view account_id, std::string_view from, std::string_view to,
                     std::string_view delimiter) {
  const std::string key = keys::folder_hints(account_id);
  rename_in_object(store, key, "$.by_sender", from, to, delimiter);
  const int64_t filings = elements_in_setting(store, key, "$.recent_filings");
  for (int64_t index = 0; index < filings; ++index) {
    rename_in_text(store, key, fmt::format("$.recent_filings[{}].folder", index), from, to, delimiter);
    rename_in_object(store, key, fmt::format("$.recent_filings[{}].replaced", index), from, to, delimiter);
  }
}

// An undo, or a rename, cut off before it was written down is finished from the folders that its note names.
void rename_in_notes(Store& store, const std::string& key, std::initializer_list<std::string_view> fields,
                     std::string_view from, std::string_view to, std::string_view delimiter) {
  const int64_t notes = elements_in_setting(store, key, "$");
  for (int64_t index = 0; index < notes; ++index) {
    for (std::string_view field : fields) {
      rename_in_text(store, key, fmt::format("$[{}].{}", index, field), from, to, delimiter);
    }
  }
}

// Whether the place is the folder or lies under it, with the delimiter (there are no subfolders without one).
bool lies_under(std::string_view place, std::string_view folder, std::string_view delimiter) {
  return place == folder || (!delimiter.empty() && place.starts_with(folder) &&
                             place.substr(folder.size()).starts_with(delimiter));
}

// The account's Sent folder, which some servers keep in a folder of the user's, is listed and read at its new
// path.
void rename_sent_folder(Store& store, std::string_view account_id, std::string_view from, std::string_view to,
                        std::string_view delimiter) {
  const std::string key = keys::sent_folder(account_id);
  const std::optional<std::string> sent = get_text_setting(store, key);
  if (sent && lies_under(*sent, from, delimiter)) {
    set_setting(store, key, std::string(to).append(sent->substr(from.size())));
  }
}

// By search label, the hits that it stores whole.
using WholeHits = std::map<std::string, std::vector<uint32_t>, std::less<>>;

void erase_label(WholeHits& whole, std::string_view label) {
  if (auto found = whole.find(label); found != whole.end()) whole.erase(found);
}

// Writes only what changed, so that a search that keeps nothing whole leaves no setting behind.
template <class Change>
void change_whole_hits(Store& store, std::string_view account_id, Change change) {
  const std::string key = keys::whole_hits(account_id);
  store.transaction([&] {
    const std::optional<WholeHits> stored = read_setting<WholeHits>(store, key);
    WholeHits whole = stored.value_or(WholeHits());
    change(whole);
    if (whole == stored.value_or(WholeHits())) return;
    if (whole.empty()) {
      delete_setting(store, key);
    } else {
      set_setting(store, key, whole);
    }
  });
}

// The hits that the searches of a renamed folder, and of the folders under it, store whole follow them.
void rename_whole_hits(Store& store, std::string_view account_id, std::string_view from, std::string_view to,
                       std::string_view delimiter) {
  const std::string label = search_label(from);
  change_whole_hits(store, account_id, [&](WholeHits& whole) {
    WholeHits renamed;
    for (auto& [searched, uids] : whole) {
      renamed.insert_or_assign(lies_under(searched, label, delimiter)
                                   ? search_label(to) + searched.substr(label.size())
                                   : searched,
                               std::move(uids));
    }
    whole = std::move(renamed);
  });
}

// The folder's mails and the search hits found in it.
void delete_stored_copies(Store& store, std::string_view account_id, std::string_view folder) {
  for (const std::string& copies : {std::string(folder), search_label(folder)}) {
    delete_messages_up_to(store, account_id, copies, UINT32_MAX);
  }
}

// No mail has the UID 0, so that not even "send now" can take another mail for the original.
void give_up_scheduled_sends(Store& store, std::string_view account_id, std::string_view folder) {
  store.execute(fmt::format(R"(
      UPDATE scheduled_sends
      SET attempts = max(attempts, ?3), error = ?4, folder = NULL, uid = NULL,
          job = json_replace(job, '$.uid', 0, '$.forward[1]', 0)
      WHERE account_id = ?1 AND CASE WHEN json_valid(job)
        THEN coalesce(json_extract(job, '$.folder'), json_extract(job, '$.forward[0]')) = ?2 AND NOT ({}) END)",
                            knows_its_forward("job")),
                account_id, folder, most_send_attempts, lost_original);
}

// Gives `value` to the folder (`$.forward[0]`) or the UID (`$.forward[1]`) of the forwards of the folder's
// mails that keep their mail's Message-ID.
template <typename Value>
void rewrite_known_forwards(Store& store, std::string_view account_id, std::string_view folder,
                            std::string_view path, const Value& value) {
  store.execute(fmt::format(R"(
      UPDATE scheduled_sends SET job = json_replace(job, ?3, ?4)
      WHERE account_id = ?1 AND CASE WHEN json_valid(job)
        THEN json_extract(job, '$.forward[0]') = ?2 AND {} END)",
                            knows_its_forward("job")),
                account_id, folder, path, value);
}

// Notes those of the folder's stored mails that a Message-ID can find again and that Plivet knows something
// about, and sets that aside under their former UIDs. A reply scheduled for one of them waits with it, and so
// does a forward that keeps its mail's Message-ID, whether or not that mail is stored; a forward that keeps
// none, which the server must find by UID when it leaves, cannot.
void set_aside_local_rows(Store& store, std::string_view account_id, std::string_view folder) {
  std::vector<std::string> known = {R"(EXISTS (SELECT 1 FROM scheduled_sends s
        WHERE s.account_id = m.account_id AND CASE WHEN json_valid(s.job)
          THEN json_extract(s.job, '$.folder') = m.folder AND json_extract(s.job, '$.uid') = m.uid END))",
                                    fmt::format(R"(EXISTS (SELECT 1 FROM scheduled_sends s
        WHERE s.account_id = m.account_id AND CASE WHEN json_valid(s.job)
          THEN json_extract(s.job, '$.forward[0]') = m.folder AND json_extract(s.job, '$.forward[1]') = m.uid
            AND {} END))",
                                                knows_its_forward("s.job"))};
  for (std::string_view table : local_tables) {
    known.push_back(
        fmt::format("EXISTS (SELECT 1 FROM {} k WHERE k.account_id = m.account_id AND k.folder = m.folder "
                    "AND k.uid = m.uid)",
                    table));
  }
  // A mail moved from the inbox to a bin is no longer stored there, but what was known of it stays under its
  // inbox UID until it is restored.
  store.execute(fmt::format(R"(
      INSERT OR IGNORE INTO renumbered_mails (account_id, folder, uid, message_id)
      SELECT account_id, folder, uid, message_id FROM (
        SELECT account_id, folder, uid,
          CASE WHEN json_valid(email) THEN json_extract(email, '$.message_id') END AS message_id
        FROM messages WHERE account_id = ?1 AND folder = ?2
        UNION ALL
        SELECT account_id, ?2, uid, message_id FROM binned_mails WHERE account_id = ?1 AND ?2 = ?3) m
      WHERE message_id IS NOT NULL AND ({}))",
                            text::join(known, " OR ")),
                account_id, folder, inbox_folder);

  constexpr std::string_view noted =
      "(SELECT uid FROM renumbered_mails WHERE account_id = ?1 AND folder = ?2)";
  const std::string aside = set_aside_label(folder);
  for (std::string_view table : local_tables) {
    store.execute(fmt::format("UPDATE {} SET folder = ?3 WHERE account_id = ?1 AND folder = ?2 AND uid IN {}",
                              table, noted),
                  account_id, folder, aside);
  }
  store.execute(fmt::format(R"(
      UPDATE scheduled_sends SET job = json_replace(job, '$.folder', ?3), folder = ?3
      WHERE account_id = ?1 AND CASE WHEN json_valid(job)
        THEN json_extract(job, '$.folder') = ?2 AND json_extract(job, '$.uid') IN {} END)",
                            noted),
                account_id, folder, aside);
  rewrite_known_forwards(store, account_id, folder, "$.forward[0]", aside);
}

// Calls `visit(uids, seen)` for the unseen mails, then for the seen ones.
template <class Visit>
void for_each_mark(const std::vector<SeenState>& states, Visit visit) {
  for (bool seen : {false, true}) {
    visit(mapped(filtered(states, [&](SeenState state) { return state.seen == seen; }), &SeenState::uid),
          seen);
  }
}

}  // namespace

void upsert_messages(Store& store, std::string_view folder, const std::vector<ParsedMail>& mails) {
  write_mails(store, folder, mails, std::nullopt);
}

void upsert_previews(Store& store, std::string_view folder, const std::vector<ParsedMail>& mails,
                     std::optional<std::string_view> found_in) {
  write_mails(store, folder, mails, found_in.value_or(folder));
}

UidSet local_uids(Store& store, std::string_view account_id, std::string_view folder) {
  auto uids = store.query_readable<uint32_t>("SELECT uid FROM messages WHERE account_id = ?1 AND folder = ?2",
                                             account_id, folder);
  return {uids.begin(), uids.end()};
}

UidSet whole_hits(Store& store, std::string_view account_id, std::string_view label) {
  const WholeHits whole = get_setting<WholeHits>(store, keys::whole_hits(account_id)).value_or(WholeHits());
  const auto found = whole.find(label);
  if (found == whole.end()) return {};
  const UidSet stored = local_uids(store, account_id, label);
  UidSet kept;
  for (uint32_t uid : found->second) {
    if (stored.contains(uid)) kept.insert(uid);
  }
  return kept;
}

void save_whole_hits(Store& store, std::string_view account_id, std::string_view label,
                     const std::vector<uint32_t>& uids) {
  change_whole_hits(store, account_id, [&](WholeHits& whole) {
    if (uids.empty()) {
      erase_label(whole, label);
    } else {
      whole.insert_or_assign(std::string(label), uids);
    }
  });
}

std::optional<uint32_t> oldest_unseen_uid(Store& store, std::string_view account_id,
                                          std::string_view folder) {
  constexpr std::string_view sql = R"(
      SELECT min(uid) FROM messages INDEXED BY unseen_messages_by_date
      WHERE account_id = ?1 AND folder = ?2 AND seen = 0)";
  return store.query<std::optional<uint32_t>>(sql, account_id, folder).at(0);
}

std::vector<SeenState> seen_changes(Store& store, std::string_view account_id, std::string_view folder,
                                    const std::vector<SeenState>& on_server) {
  std::vector<SeenState> changes;
  for_each_mark(on_server, [&](const std::vector<uint32_t>& uids, bool seen) {
    for (uint32_t uid : store.query<uint32_t>(R"(
            SELECT uid FROM messages
            WHERE account_id = ?1 AND folder = ?2 AND uid IN (SELECT value FROM json_each(?3)) AND seen != ?4)",
                                              account_id, folder, uids, seen)) {
      changes.push_back({uid, seen});
    }
  });
  return changes;
}

void update_seen(Store& store, std::string_view account_id, std::string_view folder,
                 const std::vector<SeenState>& states) {
  store.transaction([&] {
    for_each_mark(states, [&](const std::vector<uint32_t>& uids, bool seen) {
      store.execute(R"(
          UPDATE messages SET seen = ?4
          WHERE account_id = ?1 AND folder = ?2 AND uid IN (SELECT value FROM json_each(?3)) AND seen != ?4)",
                    account_id, folder, uids, seen);
    });
  });
}

void sync_flagged(Store& store, std::string_view account_id, std::string_view folder,
                  const std::vector<uint32_t>& flagged) {
  store.transaction([&] {
    store.execute(R"(
        UPDATE messages SET flagged = 1
        WHERE account_id = ?1 AND folder = ?2 AND uid IN (SELECT value FROM json_each(?3)) AND flagged != 1)",
                  account_id, folder, flagged);
    store.execute(R"(
        UPDATE messages INDEXED BY flagged_messages SET flagged = 0
        WHERE account_id = ?1 AND folder = ?2 AND flagged = 1 AND uid NOT IN (SELECT value FROM json_each(?3)))",
                  account_id, folder, flagged);
  });
}

std::size_t drop_vanished(Store& store, std::string_view account_id, std::string_view folder,
                          const std::vector<uint32_t>& on_server, uint32_t lowest_uid,
                          std::optional<int64_t> unlisted_from) {
  constexpr std::string_view sql = R"(
      DELETE FROM messages
      WHERE account_id = ?1 AND folder = ?2 AND uid >= ?3 AND (?5 IS NULL OR uid < ?5)
        AND uid NOT IN (SELECT value FROM json_each(?4)))";
  return static_cast<std::size_t>(
      store.execute(sql, account_id, folder, lowest_uid, on_server, unlisted_from));
}

std::optional<FolderState> folder_state(Store& store, std::string_view account_id, std::string_view folder) {
  auto rows = store.query_readable<std::pair<uint32_t, uint32_t>>(
      "SELECT uid_validity, last_uid FROM folder_state WHERE account_id = ?1 AND folder = ?2", account_id,
      folder);
  if (rows.empty()) return std::nullopt;
  return FolderState{rows[0].first, rows[0].second};
}

uint32_t stored_uid_validity(Store& store, std::string_view account_id, std::string_view folder) {
  const std::optional<FolderState> state = folder_state(store, account_id, folder);
  return state ? state->uid_validity : 0;
}

void save_folder_state(Store& store, std::string_view account_id, std::string_view folder,
                       FolderState state) {
  store.execute(R"(
      INSERT INTO folder_state (account_id, folder, uid_validity, last_uid) VALUES (?1, ?2, ?3, ?4)
      ON CONFLICT(account_id, folder) DO UPDATE SET uid_validity = ?3, last_uid = ?4
      WHERE uid_validity != ?3 OR last_uid != ?4)",
                account_id, folder, state.uid_validity, state.last_uid);
}

void delete_messages_up_to(Store& store, std::string_view account_id, std::string_view folder,
                           uint32_t max_uid) {
  store.execute("DELETE FROM messages WHERE account_id = ?1 AND folder = ?2 AND uid <= ?3", account_id,
                folder, max_uid);
}

void note_leaving_inbox(Store& store, std::string_view account_id, const std::vector<uint32_t>& inbox_uids,
                        std::string_view to) {
  store.execute(R"(
      INSERT OR REPLACE INTO binned_mails (account_id, uid, message_id, bin, binned_at)
      SELECT account_id, uid, message_id, ?4, datetime(?5) FROM (
        SELECT account_id, uid, CASE WHEN json_valid(email) THEN json_extract(email, '$.message_id') END
          AS message_id
        FROM messages WHERE account_id = ?1 AND folder = ?2 AND uid IN (SELECT value FROM json_each(?3)))
      WHERE message_id IS NOT NULL)",
                account_id, inbox_folder, inbox_uids, to, to_rfc3339_z(store.clock().now()));
}

std::optional<uint32_t> inbox_uid_before(Store& store, std::string_view account_id, std::string_view folder,
                                         uint32_t uid) {
  constexpr std::string_view sql = R"(
      SELECT max(b.uid) FROM messages m JOIN binned_mails b
        ON b.account_id = m.account_id
          AND b.message_id = CASE WHEN json_valid(m.email) THEN json_extract(m.email, '$.message_id') END
      WHERE m.account_id = ?1 AND m.folder = ?2 AND m.uid = ?3)";
  return store.query<std::optional<uint32_t>>(sql, account_id, folder, uid).at(0);
}

void forget_inbox_folder(Store& store, std::string_view account_id, uint32_t inbox_uid) {
  store.transaction([&] {
    for (std::string_view table : {"user_choices", "ai_labels"}) {
      store.execute(
          fmt::format("UPDATE {} SET folder_id = NULL WHERE account_id = ?1 AND folder = ?2 AND uid = ?3",
                      table),
          account_id, inbox_folder, inbox_uid);
    }
    store.execute(R"(
        DELETE FROM user_choices WHERE account_id = ?1 AND folder = ?2 AND uid = ?3
          AND bucket IS NULL AND category IS NULL AND folder_id IS NULL)",
                  account_id, inbox_folder, inbox_uid);
  });
}

void follow_left_inbox(Store& store, std::string_view account_id, std::string_view from,
                       const std::vector<uint32_t>& uids, std::string_view to) {
  const std::vector<std::string> message_ids =
      store.query<std::string>(R"(
      SELECT id FROM (
        SELECT CASE WHEN json_valid(email) THEN json_extract(email, '$.message_id') END AS id FROM messages
        WHERE account_id = ?1 AND folder IN (?2, ?3) AND uid IN (SELECT value FROM json_each(?4)))
      WHERE id IS NOT NULL)",
                               account_id, from, search_label(from), uids);
  follow_left_inbox_by_id(store, account_id, from, message_ids, to);
}

void follow_left_inbox_by_id(Store& store, std::string_view account_id, std::string_view from,
                             const std::vector<std::string>& message_ids, std::string_view to) {
  // Which mail went into a bin, and when, tells what its emptying takes.
  store.execute(R"(
      UPDATE binned_mails SET bin = ?4, binned_at = datetime(?5)
      WHERE account_id = ?1 AND bin = ?2 AND message_id IN (SELECT value FROM json_each(?3)))",
                account_id, from, message_ids, to, to_rfc3339_z(store.clock().now()));
}

std::vector<BinnedMail> binned_mails(Store& store, std::string_view account_id, std::string_view bin,
                                     const std::vector<uint32_t>& uids) {
  // A mail found by a search of the bin is stored apart. Copies of one mail are paired with the inbox mails
  // of their Message-ID from the highest UIDs down: those moved there together were numbered in their order.
  // A copy left over, which came to the bin some other way or before them, takes what no copy restored with
  // it took, since it may be the one that came from the inbox.
  return store.query<BinnedMail>(R"(
      WITH copies AS (
        SELECT DISTINCT uid, CASE WHEN json_valid(email) THEN json_extract(email, '$.message_id') END AS id
        FROM messages WHERE account_id = ?1 AND folder IN (?2, ?4)),
      binned AS (
        SELECT uid, message_id AS id, row_number() OVER (PARTITION BY message_id ORDER BY uid DESC) AS rank
        FROM binned_mails WHERE account_id = ?1 AND bin = ?2),
      asked AS (
        SELECT c.uid, c.id, b.uid AS inbox_uid FROM (
          SELECT uid, id, row_number() OVER (PARTITION BY id ORDER BY uid DESC) AS rank FROM copies
          WHERE id IN (SELECT id FROM binned)) c
        LEFT JOIN binned b USING (id, rank)
        WHERE c.uid IN (SELECT value FROM json_each(?3)))
      SELECT * FROM (
        SELECT uid, id, coalesce(inbox_uid, (
          SELECT max(b.uid) FROM binned b WHERE b.id = a.id
            AND b.uid NOT IN (SELECT inbox_uid FROM asked WHERE inbox_uid IS NOT NULL))) AS inbox_uid
        FROM asked a)
      WHERE inbox_uid IS NOT NULL
      ORDER BY uid)",
                                 account_id, bin, uids, search_label(bin));
}

bool holds_binned_mail(Store& store, std::string_view account_id, std::string_view bin) {
  return store.exists("SELECT 1 FROM binned_mails WHERE account_id = ?1 AND bin = ?2", account_id, bin);
}

void forget_binned(Store& store, std::string_view account_id, std::string_view bin, Instant emptied_at,
                   const std::vector<std::string>& deleted_ids, const std::vector<std::string>& spared_ids) {
  // Of copies of one mail, those that left the bin some other way cannot be told from those deleted: what was
  // known of them goes only once as many copies were deleted as were binned.
  constexpr std::string_view gone = R"(
      SELECT uid FROM binned_mails b
      WHERE account_id = ?1 AND bin = ?2 AND binned_at < datetime(?3)
        AND (SELECT count(*) FROM binned_mails WHERE account_id = ?1 AND bin = ?2 AND message_id = b.message_id)
          <= (SELECT count(*) FROM json_each(?6) WHERE value = b.message_id)
        AND message_id NOT IN (
        SELECT id FROM (
          SELECT CASE WHEN json_valid(email) THEN json_extract(email, '$.message_id') END AS id FROM messages
          WHERE account_id = ?1 AND folder = ?2)
        WHERE id IS NOT NULL
        UNION ALL
        SELECT value FROM json_each(?4)))";
  const std::string emptied = to_rfc3339_z(emptied_at);
  store.transaction([&] {
    for (std::string_view table : local_tables) {
      store.execute(
          fmt::format("DELETE FROM {} WHERE account_id = ?1 AND folder = ?5 AND uid IN ({})", table, gone),
          account_id, bin, emptied, spared_ids, inbox_folder, deleted_ids);
    }
    store.execute(fmt::format("DELETE FROM binned_mails WHERE account_id = ?1 AND uid IN ({})", gone),
                  account_id, bin, emptied, spared_ids, inbox_folder, deleted_ids);
  });
}

void rekey_local_rows(Store& store, std::string_view account_id, std::string_view folder, uint32_t old_uid,
                      uint32_t new_uid) {
  if (old_uid != new_uid) move_local_rows(store, account_id, folder, old_uid, folder, new_uid);
}

void forget_folder(Store& store, std::string_view account_id, std::string_view folder) {
  const std::string aside = set_aside_label(folder);
  store.transaction([&] {
    // What an earlier renumbering set aside, and no mail took back, is of mail that the server no longer has.
    delete_local_rows(store, account_id, aside);
    give_up_scheduled_sends(store, account_id, aside);
    // A forward whose mail never came back keeps waiting, but no longer by that UID, which a mail of the new
    // numbering set aside below may have had.
    rewrite_known_forwards(store, account_id, aside, "$.forward[1]", 0);
    store.execute("DELETE FROM renumbered_mails WHERE account_id = ?1 AND folder = ?2", account_id, folder);

    set_aside_local_rows(store, account_id, folder);
    delete_local_rows(store, account_id, folder);
    delete_stored_copies(store, account_id, folder);
    store.execute("DELETE FROM folder_state WHERE account_id = ?1 AND folder = ?2", account_id, folder);
    if (folder == inbox_folder) {
      for (const std::string& key : {keys::ai_failures(account_id), keys::ai_owed(account_id)}) {
        delete_setting(store, key);
      }
      store.execute("DELETE FROM binned_mails WHERE account_id = ?1", account_id);
    }
    give_up_scheduled_sends(store, account_id, folder);
  });
}

void note_rename(Store& store, std::string_view account_id, const PendingRename& rename) {
  update_setting<std::vector<PendingRename>>(store, keys::rename_pending(account_id), [&](auto& pending) {
    // Removing the account drops its notes, and nothing would ever strike this one off.
    require_account_exists(store, account_id);
    pending.push_back(rename);
  });
}

void drop_rename_note(Store& store, std::string_view account_id, const PendingRename& rename) {
  update_setting<std::vector<PendingRename>>(store, keys::rename_pending(account_id), [&](auto& pending) {
    if (auto found = std::ranges::find(pending, rename); found != pending.end()) pending.erase(found);
  });
}

bool has_pending_renames(Store& store, std::string_view account_id) {
  return !get_setting<std::vector<PendingRename>>(store, keys::rename_pending(account_id))
              .value_or(std::vector<PendingRename>{})
              .empty();
}

void settle_renames(Store& store, std::string_view account_id, const std::vector<std::string>& listed) {
  if (!has_pending_renames(store, account_id)) return;
  store.transaction([&] {
    // The newest first: following it takes the older notes to where it put their folders. Each step strikes
    // one note off.
    for (;;) {
      const auto pending = read_setting<std::vector<PendingRename>>(store, keys::rename_pending(account_id));
      if (!pending || pending->empty()) return;
      const PendingRename rename = pending->back();
      if (contains(listed, rename.to) && !contains(listed, rename.from)) {
        follow_renamed_folder(store, account_id, rename);
      } else {
        drop_rename_note(store, account_id, rename);
      }
    }
  });
}

void follow_renamed_folder(Store& store, std::string_view account_id, const PendingRename& rename) {
  const std::string_view from = rename.from;
  const std::string_view to = rename.to;
  const std::string_view delimiter = rename.delimiter;
  constexpr std::string_view reply_place = "CASE WHEN json_valid(job) THEN json_extract(job, '$.folder') END";
  constexpr std::string_view forward_place =
      "CASE WHEN json_valid(job) THEN json_extract(job, '$.forward[0]') END";
  struct Places {
    std::string from, to;
  };
  const Places renamings[] = {{std::string(from), std::string(to)},
                              {search_label(from), search_label(to)},
                              {set_aside_label(from), set_aside_label(to)}};
  const std::string moved = "folder = " + renamed("folder");
  store.transaction([&] {
    for (const Places& renaming : renamings) {
      auto rename = [&](std::string_view table, std::string_view place, const std::string& assign) {
        rename_places(store, table, place, assign, account_id, renaming.from, renaming.to, delimiter);
      };
      // The mails first, which a verdict that moves copies its sender and date from.
      for (std::string_view table : {"messages", "folder_state", "renumbered_mails"}) {
        rename(table, "folder", moved);
      }
      for (std::string_view table : local_tables) rename(table, "folder", moved);
      // A reply or a forward scheduled for one of their mails finds it at its new place when it leaves.
      rename("scheduled_sends", reply_place,
             fmt::format("job = json_replace(job, '$.folder', {0}), folder = iif(folder IS NULL, NULL, {0})",
                         renamed(reply_place)));
      rename("scheduled_sends", forward_place,
             fmt::format("job = json_replace(job, '$.forward[0]', {})", renamed(forward_place)));
    }
    // A bin may lie under the folder, and a hint may send mail there.
    rename_places(store, "binned_mails", "bin", "bin = " + renamed("bin"), account_id, from, to, delimiter);
    rename_in_hints(store, account_id, from, to, delimiter);
    rename_in_notes(store, keys::undo_pending(account_id), {"folder", "target"}, from, to, delimiter);
    rename_whole_hits(store, account_id, from, to, delimiter);
    rename_sent_folder(store, account_id, from, to, delimiter);
    drop_rename_note(store, account_id, rename);
    rename_in_notes(store, keys::rename_pending(account_id), {"from", "to"}, from, to, delimiter);
  });
}

void drop_deleted_folder(Store& store, std::string_view account_id, std::string_view folder) {
  store.transaction([&] {
    for (const std::string& place : {std::string(folder), set_aside_label(folder)}) {
      delete_local_rows(store, account_id, place);
    }
    delete_stored_copies(store, account_id, folder);
    for (std::string_view table : {"folder_state", "renumbered_mails"}) {
      store.execute(fmt::format("DELETE FROM {} WHERE account_id = ?1 AND folder = ?2", table), account_id,
                    folder);
    }
    // The numbering that the search's copies were kept under, and which of them were whole, went with them.
    store.execute("DELETE FROM folder_state WHERE account_id = ?1 AND folder = ?2", account_id,
                  search_label(folder));
    save_whole_hits(store, account_id, search_label(folder), {});
  });
}

bool is_set_aside(std::string_view folder) {
  return folder.starts_with(set_aside_prefix);
}

bool awaits_renumbered_mail(Store& store, std::string_view account_id, std::string_view folder,
                            uint32_t uid) {
  return store.exists("SELECT 1 FROM renumbered_mails WHERE account_id = ?1 AND folder = ?2 AND uid = ?3",
                      account_id, folder, uid);
}

}  // namespace plivet::store
