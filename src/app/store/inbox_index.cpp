#include "app/store/inbox_index.hpp"

#include <unordered_map>

#include "app/store/listing.hpp"
#include "base/clock.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/buckets.hpp"

namespace plivet {
namespace {

// Unsorted mail changes bucket by growing old, which no write announces.
constexpr Duration placements_last = 1min;
// A search holds the text of every mail.
constexpr Duration kept_after_use = 4min;

std::vector<InboxKey> read_keys(Store& store, std::string_view account_id) {
  auto rows = store.query_readable<std::pair<uint32_t, int64_t>>(R"(
      SELECT uid, coalesce(unixepoch(date), 0) FROM messages WHERE account_id = ?1 AND folder = ?2
      ORDER BY date DESC, uid DESC)",
                                                                 account_id, inbox_folder);
  return mapped(rows, [](const auto& row) { return InboxKey{row.first, row.second}; });
}

std::string searchable_text(const EmailMessage& mail) {
  // Line by line, because most lines are plain ASCII, which folds much faster.
  std::string folded =
      text::fold(fmt::format("{} {} {}", mail.from.name.value_or(""), mail.from.email, mail.subject));
  folded.reserve(folded.size() + mail.body_text.size() + 1);
  for (std::string_view line : text::lines(mail.body_text)) folded.append(" ").append(text::fold(line));
  return folded;
}

}  // namespace

struct InboxIndex::Inbox {
  std::optional<Store::Revision> revision;
  std::vector<InboxKey> keys;
  std::unordered_map<uint32_t, std::size_t> position_of;
  std::vector<std::string> texts;  // in the order of the keys; empty until a search needs one
  std::shared_ptr<const std::vector<Placement>> placements;
  Instant placed_at;

  // A mail's words never change, so they are kept for as long as its UID names a mail of that date.
  void replace_keys(std::vector<InboxKey> fresh) {
    std::vector<std::string> kept(fresh.size());
    std::unordered_map<uint32_t, std::size_t> positions(fresh.size());
    for (std::size_t position = 0; position < fresh.size(); ++position) {
      positions.emplace(fresh[position].uid, position);
      auto before = position_of.find(fresh[position].uid);
      if (before != position_of.end() && keys[before->second].date == fresh[position].date) {
        kept[position] = std::move(texts[before->second]);
      }
    }
    keys = std::move(fresh);
    position_of = std::move(positions);
    texts = std::move(kept);
    placements.reset();
  }

  void read_missing_texts(Store& store, std::string_view account_id) {
    std::vector<uint32_t> missing;
    for (std::size_t position = 0; position < keys.size(); ++position) {
      if (texts[position].empty()) missing.push_back(keys[position].uid);
    }
    if (missing.empty()) return;
    store::visit_mail_rows(store, account_id, inbox_folder, missing, [this](const MailRow& row) {
      texts[position_of.at(row.uid)] = searchable_text(row.email);
    });
  }

  void place(Store& store, std::string_view account_id) {
    std::vector<Placement> placed(keys.size());
    store::visit_mail_rows(
        store, account_id, inbox_folder, mapped(keys, &InboxKey::uid), [&](const MailRow& row) {
          const std::size_t position = position_of.at(row.uid);
          auto importance = row.classification ? std::optional(row.classification->importance) : std::nullopt;
          placed[position] = {keys[position], assistant::bucket_of(row), importance, row.folder_id};
        });
    // Those that left while the others were read.
    std::erase_if(placed, [](const Placement& mail) { return mail.key.uid == 0; });
    placements = std::make_shared<const std::vector<Placement>>(std::move(placed));
    placed_at = store.clock().now();
  }
};

InboxIndex::InboxIndex(Store& store) : store_(store) {}
InboxIndex::~InboxIndex() = default;

InboxIndex::Inbox& InboxIndex::current(const std::string& account_id) {
  forgetting_ = store_.clock().call_after(kept_after_use, [this] { forget_unless_in_use(); });
  std::unique_ptr<Inbox>& inbox = inboxes_[account_id];
  if (!inbox) inbox = std::make_unique<Inbox>();
  if (const Store::Revision revision = store_.revision(); inbox->revision != revision) {
    inbox->replace_keys(read_keys(store_, account_id));
    inbox->revision = revision;
  }
  return *inbox;
}

void InboxIndex::forget_unless_in_use() {
  // A timer must not wait, and whoever holds the lock sets a new one.
  if (std::unique_lock lock(mutex_, std::try_to_lock); lock) inboxes_.clear();
}

std::vector<InboxKey> InboxIndex::keys(const std::string& account_id) {
  std::lock_guard lock(mutex_);
  return current(account_id).keys;
}

std::shared_ptr<const std::vector<Placement>> InboxIndex::placements(const std::string& account_id) {
  std::lock_guard lock(mutex_);
  Inbox& inbox = current(account_id);
  if (!inbox.placements || std::chrono::abs(store_.clock().now() - inbox.placed_at) > placements_last) {
    inbox.place(store_, account_id);
  }
  return inbox.placements;
}

std::vector<InboxKey> InboxIndex::search(const std::string& account_id, std::string_view query) {
  const std::string folded = text::fold(query);
  const std::vector<std::string_view> words = text::tokens(folded);

  std::lock_guard lock(mutex_);
  Inbox& inbox = current(account_id);
  inbox.read_missing_texts(store_, account_id);
  std::vector<InboxKey> found;
  for (std::size_t position = 0; position < inbox.keys.size(); ++position) {
    auto holds = [&](std::string_view word) { return text::contains(inbox.texts[position], word); };
    if (std::ranges::all_of(words, holds)) found.push_back(inbox.keys[position]);
  }
  return found;
}

}  // namespace plivet
