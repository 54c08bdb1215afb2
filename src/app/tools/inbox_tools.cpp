#include "app/tools/inbox_tools.hpp"

#include "app/compose/replies.hpp"
#include "app/store/accounts.hpp"
#include "app/store/decisions.hpp"
#include "app/store/folders.hpp"
#include "app/store/inbox_index.hpp"
#include "app/store/listing.hpp"
#include "app/store/settings.hpp"
#include "app/sync/passage.hpp"
#include "app/tools/answers.hpp"
#include "app/tools/lookups.hpp"
#include "app/tools/tool.hpp"
#include "base/lists.hpp"
#include "core/buckets.hpp"

namespace plivet::tools {
namespace {

constexpr std::size_t overview_mails_per_bucket = 10;

struct ListedAccount {
  std::string account_id;
  std::string email;
  std::string label;
};
PLIVET_RECORD(ListedAccount, account_id, email, label)

struct Overview {
  std::map<std::string_view, std::size_t> counts;  // by bucket
  std::vector<MailItem> answer;
  std::vector<MailItem> check;
  std::string_view note = third_party_note;
};
PLIVET_RECORD(Overview, counts, answer, check, note)

struct SyncedAccount {
  std::string account_id;
  PassReport report;
  std::optional<std::string> failure;
};
PLIVET_RECORD(SyncedAccount, account_id, (report, flatten), (failure, omit_absent))

// A mail that has been picked but not read.
struct Hit {
  const AccountConfig* account = nullptr;
  InboxKey key;
  std::optional<Importance> rank;  // only where importance goes before date
};

bool goes_before(const Hit& a, const Hit& b) {
  return std::tie(a.rank, a.key.date, a.key.uid, a.account) >
         std::tie(b.rank, b.key.date, b.key.uid, b.account);
}

// Only the mails of the page are read.
std::vector<MailItem> read_page(Store& store, std::vector<Hit> hits, std::size_t offset, std::size_t limit) {
  const auto end = hits.begin() + static_cast<std::ptrdiff_t>(std::min(hits.size(), offset + limit));
  std::partial_sort(hits.begin(), end, hits.end(), goes_before);
  hits.erase(end, hits.end());

  const FolderPaths folder_paths = store::folder_paths(store);
  std::map<const AccountConfig*, std::vector<uint32_t>> uids;
  for (std::size_t index = offset; index < hits.size(); ++index)
    uids[hits[index].account].push_back(hits[index].key.uid);
  std::map<const AccountConfig*, std::vector<MailRow>> rows;
  for (const auto& [account, wanted] : uids)
    rows[account] =
        store::find_mail_rows(store, account->id, inbox_folder, wanted, store::Unreadable::left_out);

  std::vector<MailItem> page;
  for (std::size_t index = offset; index < hits.size(); ++index) {
    const MailRow* row = find_by(rows[hits[index].account], &MailRow::uid, hits[index].key.uid);
    if (row) page.push_back(inbox_item(*row, folder_paths));
  }
  return page;
}

// `pick` answers the keys of one account's mails.
std::string page_of(Store& store, const Page& page,
                    const std::function<std::vector<InboxKey>(const std::string& account_id)>& pick) {
  const std::vector<AccountConfig> accounts = named_accounts(store, page.account_id);
  std::vector<Hit> hits;
  for (const AccountConfig& account : accounts) {
    append(hits, mapped(pick(account.id), [&](InboxKey key) { return Hit{&account, key}; }));
  }
  const std::size_t total = hits.size();
  return mail_listing(read_page(store, std::move(hits), page.offset, page_size(page.limit)), total,
                      page.response_format);
}

std::string markdown_of(const Overview& overview) {
  auto count_line = [&](Bucket bucket) {
    return fmt::format("{} ({}) : {}", bucket_label(bucket), id_of(bucket),
                       overview.counts.at(id_of(bucket)));
  };
  return fmt::format("{}\n\nLes plus importants suivent ; plivet_list_messages donne les autres.\n{}",
                     bullet_list(mapped(all_values<Bucket>(), count_line), ""),
                     third_party_block(fmt::format("À répondre :\n{}\n\nÀ vérifier :\n{}",
                                                   mail_lines(overview.answer), mail_lines(overview.check))));
}

// What the call does not name stays as it was.
Choice amended(Store& store, Choice choice, const MoveMessage& change) {
  assign_given(choice.bucket, change.bucket);
  assign_given(choice.category, change.category);
  if (change.folder) choice.folder_id = destination_folder(store, *change.folder);
  return choice;
}

Choice rule_for_sender(Store& store, std::string_view address) {
  const std::vector<SenderRule> rules = store::list_sender_rules(store);
  const SenderRule* rule = find_by(rules, &SenderRule::sender, text::lower(text::trim(address)));
  return rule ? Choice{rule->bucket, rule->category, rule->folder_id} : Choice{};
}

// Rules and earlier choices also have their say, so the mail is read again.
std::string standing_of(Store& store, const StoredMail& mail) {
  const MailRow row = named_mail(store, mail);
  return choice_text(store, {assistant::bucket_of(row), row.category(), row.folder_id});
}

}  // namespace

std::string list_accounts(const Services& services, const NoArguments&) {
  return json::write(mapped(store::list_accounts(services.store), [](const AccountConfig& account) {
    return ListedAccount{account.id, account.email, account.label};
  }));
}

std::string inbox_overview(const Services& services, const InboxOverview& arguments) {
  Store& store = services.store;
  const std::vector<AccountConfig> accounts = named_accounts(store, arguments.account_id);
  std::map<Bucket, std::vector<Hit>> hits;
  for (const AccountConfig& account : accounts) {
    const auto placements = store.inbox_index().placements(account.id);
    for (const Placement& mail : *placements)
      hits[mail.bucket].push_back({&account, mail.key, mail.importance});
  }

  Overview overview{.answer = read_page(store, hits[Bucket::answer], 0, overview_mails_per_bucket),
                    .check = read_page(store, hits[Bucket::check], 0, overview_mails_per_bucket)};
  for (Bucket bucket : all_values<Bucket>()) overview.counts[id_of(bucket)] = hits[bucket].size();
  return arguments.response_format == Format::json ? json::write(overview) : markdown_of(overview);
}

std::string list_messages(const Services& services, const ListMessages& arguments) {
  Store& store = services.store;
  std::optional<std::string> folder_id;
  if (text::non_blank(arguments.folder)) folder_id = named_folder(store, "folder", *arguments.folder).id;

  return page_of(store, arguments.page, [&](const std::string& account_id) {
    if (!arguments.bucket && !folder_id) return store.inbox_index().keys(account_id);
    const auto placements = store.inbox_index().placements(account_id);
    std::vector<InboxKey> keys;
    for (const Placement& mail : *placements) {
      if (arguments.bucket && mail.bucket != arguments.bucket) continue;
      if (!folder_id || mail.folder_id == folder_id) keys.push_back(mail.key);
    }
    return keys;
  });
}

std::string search_messages(const Services& services, const SearchMessages& arguments) {
  const std::string query = require_text("query", arguments.query);
  return page_of(services.store, arguments.page, [&](const std::string& account_id) {
    return services.store.inbox_index().search(account_id, query);
  });
}

std::string get_message(const Services& services, const GetMessage& arguments) {
  const MailRow row = named_mail(services.store, arguments.mail);
  return whole_mail(inbox_item(row, store::folder_paths(services.store)), row.email, std::nullopt,
                    arguments.response_format);
}

std::string move_message(const Services& services, const MoveMessage& arguments) {
  if (!arguments.bucket && !arguments.category && !arguments.folder) {
    throw Unstarted("Dis où ranger le mail : « bucket », « category » ou « folder ».");
  }
  Store& store = services.store;
  return in_one_transaction(store, [&] {
    const MailRow row = named_listed_mail(store, arguments.mail);
    const std::string& sender = row.email.from.email;
    store::set_mail_choice(store, row.email.account_id, row.uid, amended(store, row.choice, arguments));
    if (arguments.always)
      store::set_sender_rule(store, sender, amended(store, rule_for_sender(store, sender), arguments));
    return fmt::format("Mail {} rangé : {}.{}", row.uid, standing_of(store, arguments.mail),
                       arguments.always ? " Les autres mails de cet expéditeur suivront." : "");
  });
}

std::string mark_handled(const Services& services, const MarkHandled& arguments) {
  Store& store = services.store;
  // Whole or not at all, as a failure to name the mail afterwards would otherwise come after the change.
  return in_one_transaction(store, [&] {
    const MailRow row = named_listed_mail(store, arguments.mail);
    compose::mark_handled(store, row.email.account_id, row.uid, arguments.handled);
    return fmt::format("Mail {} {} : {}.", row.uid,
                       arguments.handled ? "marqué comme traité" : "remis à traiter",
                       standing_of(store, arguments.mail));
  });
}

std::string sync_accounts(const Services& services, const SyncAccounts& arguments) {
  Store& store = services.store;
  sync::Passage passage{.provider_id = store::load_assistant_settings(store).provider_id,
                        .ai = arguments.use_ai.value_or(sync::ai_on_every_sync(store))};
  std::vector<SyncedAccount> synced;
  std::vector<std::string> failures;
  for (const AccountConfig& account : named_accounts(store, arguments.account_id)) {
    passage.account_id = account.id;
    try {
      synced.push_back({account.id, sync::run_account_passage(services, passage)});
    } catch (const Error& error) {
      synced.push_back({account.id, {}, error.what()});
      failures.push_back(fmt::format("{} : {}", account.email, error.what()));
    }
  }
  if (synced.empty()) fail("Aucun compte à relever : l'utilisateur en ajoute un dans Plivet.");
  if (failures.size() == synced.size()) throw Error(text::join(failures, "\n"));
  return json::write(synced);
}

}  // namespace plivet::tools
