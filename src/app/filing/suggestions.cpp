#include "app/filing/suggestions.hpp"

#include "app/filing/hints.hpp"
#include "app/filing/keys.hpp"
#include "app/store/listing.hpp"
#include "app/store/remote_folders.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::filing {
namespace {

// As far down the inbox as the page ever lists.
constexpr uint32_t listing_limit = 5000;

// A category of mostly automatic mail, and the folder names that suit it.
struct CategoryHome {
  Category category;
  std::string_view new_folder;
  std::string_view keywords;
};

constexpr CategoryHome category_homes[] = {
    {Category::newsletter, "_NEWSLETTERS", "newsletter pub promo"},
    {Category::notification, "_NOTIFICATIONS", "notification notif"},
    {Category::invoice, "_FACTURES", "facture invoice achat"},
    {Category::administrative, "_ADMIN", "admin"},
    {Category::recruitment, "_RECRUTEMENT", "recrut emploi job candidat"},
};

FilingSuggestion existing(const RemoteFolder& folder, const RemoteFolders& all, SuggestionReason reason) {
  return {.path = folder.path, .name = folder_display_path(folder, all), .reason = reason};
}

// The fitting folder nearest the top, else a new one.
FilingSuggestion suggest_home(const CategoryHome& home, const RemoteFolders& all) {
  std::vector<FilingSuggestion> fitting;
  for (const RemoteFolder& folder : all) {
    if (is_own_folder(folder) && text::contains_any(fold_name(folder.name), text::tokens(home.keywords))) {
      fitting.push_back(existing(folder, all, SuggestionReason::category));
    }
  }
  if (fitting.empty()) return {.name = std::string(home.new_folder), .reason = SuggestionReason::category};
  return *std::ranges::min_element(fitting, {}, [](const FilingSuggestion& suggestion) {
    return std::pair(text::split(suggestion.name, " / ").size(), suggestion.path->size());
  });
}

class Adviser {
 public:
  Adviser(RemoteFolders folders, Hints hints) : folders_(std::move(folders)), hints_(std::move(hints)) {
    for (const CategoryHome& home : category_homes) homes_[home.category] = suggest_home(home, folders_);
  }

  std::optional<FilingSuggestion> suggest(const MailRow& mail) const {
    std::optional<FilingSuggestion> suggestion = by_sender(mail);
    if (!suggestion) suggestion = by_category(mail);
    if (suggestion) suggestion->uid = mail.uid;
    return suggestion;
  }

 private:
  std::optional<FilingSuggestion> by_sender(const MailRow& mail) const {
    auto hint = hints_.by_sender.find(sender_key(mail.email.from.email));
    if (hint == hints_.by_sender.end()) return std::nullopt;
    const RemoteFolder* folder = find_by(folders_, &RemoteFolder::path, hint->second);
    // A hint that an earlier filing left on such a folder is passed over too.
    if (!folder || !holds_senders_mail(folder->role)) return std::nullopt;
    return existing(*folder, folders_, SuggestionReason::sender);
  }

  std::optional<FilingSuggestion> by_category(const MailRow& mail) const {
    if (!mail.classification || !homes_.contains(mail.classification->category)) return std::nullopt;
    return homes_.at(mail.classification->category);
  }

  RemoteFolders folders_;
  Hints hints_;
  std::map<Category, FilingSuggestion> homes_;
};

std::vector<MailRow> listed_among(Store& store, std::string_view account_id, const Uids& uids) {
  const UidSet asked(uids.begin(), uids.end());
  Uids listed = filtered(store::listed_uids(store, account_id, inbox_folder, listing_limit),
                         [&](uint32_t uid) { return asked.contains(uid); });
  return store::find_mail_rows(store, account_id, inbox_folder, listed, store::Unreadable::left_out);
}

}  // namespace

std::vector<FilingSuggestion> suggest_filing(Store& store, std::string_view account_id, const Uids& uids) {
  const Adviser adviser(store::load_remote_folders(store, account_id), load_hints(store, account_id));
  const std::vector<MailRow> mails = listed_among(store, account_id, uids);

  std::vector<FilingSuggestion> suggestions;
  for (uint32_t uid : uids) {
    const MailRow* mail = find_by(mails, &MailRow::uid, uid);
    if (auto suggestion = mail ? adviser.suggest(*mail) : std::nullopt) suggestions.push_back(*suggestion);
  }
  return suggestions;
}

}  // namespace plivet::filing
