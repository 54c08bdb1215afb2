#include "app/sync/labels.hpp"

#include "ai/labels.hpp"
#include "ai/triage_prompt.hpp"
#include "app/store/accounts.hpp"
#include "app/store/folders.hpp"
#include "app/store/listing.hpp"
#include "app/store/settings.hpp"
#include "app/store/triage.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::sync {
namespace {

constexpr uint32_t recent_mails = 100;
constexpr std::size_t mails_per_request = 40;

// Its sender wrote it: with its own guillemets turned into single ones, it cannot close those around it.
std::string quotable(std::string_view words) {
  return text::translate(words, U"«»", U"‹›");
}

std::string details_of(Store& store, const LocalFolder& folder) {
  const auto examples = best_effort([&] { return store::label_examples(store, folder.id); });
  if (!examples || examples->empty()) return *folder.description;
  // Their senders wrote these words: on one line and within their quotes, they cannot pass for another
  // category of the list, nor for what the user says of this one; cut as every prompt cuts a header, they
  // cannot fill every request of the labelling either.
  const auto quoted = mapped(*examples, [](const EmailMessage& email) {
    return fmt::format("« {} » ({})", quotable(ai::header_text(email.subject)),
                       quotable(ai::header_text(email.from.shown_name())));
  });
  return fmt::format("{} Mails que l'utilisateur y a rangés lui-même : {}.", *folder.description,
                     text::join(quoted, " ; "));
}

std::vector<UserCategory> user_categories(Store& store, const std::vector<LocalFolder>& described) {
  const auto paths = store::folder_paths(store);
  return mapped(described, [&](const LocalFolder& folder) {
    auto path = paths.find(folder.id);
    return UserCategory{folder.id, path == paths.end() ? folder.name : path->second,
                        details_of(store, folder)};
  });
}

bool is_left_to_the_model(const MailRow& row) {
  return (!row.folder_by || row.folder_by == FolderBy::ai) && !row.choice.category;
}

std::vector<std::optional<std::string>> ask_labels(Store& store, const Provider& provider,
                                                   std::string_view account_id,
                                                   const std::vector<UserCategory>& categories,
                                                   const std::vector<MailRow>& rows) {
  try {
    return ai::label_batch(provider, categories, mapped(rows, &MailRow::email));
  } catch (const AiError& error) {
    // An answer or a request at fault would fail in the same way at every passage, each time at a cost; an
    // outage passes, and those mails are asked about once it has.
    if (!error.provider_unavailable())
      store::mark_labels_asked(store, account_id, mapped(rows, &MailRow::uid));
    throw;
  }
}

}  // namespace

void label_with_user_categories(Store& store, const Provider& provider, std::string_view account_id,
                                const UidSet& asked_again) {
  const std::string done_key = store::keys::labels_done(account_id);
  const uint64_t revision = store::get_setting<uint64_t>(store, store::keys::labels_recheck).value_or(0);
  const bool stale = store::get_setting<uint64_t>(store, done_key).value_or(0) < revision;
  const std::vector<LocalFolder> described = filtered(
      store::list_folders(store), [](const LocalFolder& folder) { return folder.description.has_value(); });
  if (described.empty()) return;

  std::vector<MailRow> candidates =
      filtered(store::list_mail_rows(store, account_id, inbox_folder, recent_mails), is_left_to_the_model);
  if (!stale) {
    const UidSet labelled = store::labelled_uids(store, account_id, mapped(candidates, &MailRow::uid));
    std::erase_if(candidates, [&](const MailRow& row) {
      return labelled.contains(row.uid) && !asked_again.contains(row.uid);
    });
  }
  const std::vector<UserCategory> categories = user_categories(store, described);
  for (const std::vector<MailRow>& rows : chunks(std::move(candidates), mails_per_request)) {
    const auto labels = ask_labels(store, provider, account_id, categories, rows);
    store.transaction([&] {
      store::require_account_exists(store, account_id);
      for (std::size_t index = 0; index < rows.size(); ++index) {
        store::save_ai_label(store, account_id, rows[index].uid, labels[index]);
      }
    });
  }
  if (stale) store::set_setting(store, done_key, revision);
}

}  // namespace plivet::sync
