#include "app/remote/numbering.hpp"

#include "app/bot/bot_api.hpp"
#include "app/remote/chat.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/listing.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/settings.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/wording.hpp"

namespace plivet::remote {
namespace {

// An account's id may itself hold the separator.
MailRef parse_mail_key(Store& store, std::string_view key) {
  const std::size_t separator = key.rfind('|');
  return inbox_mail(store, key.substr(0, separator),
                    text::parse_integer<uint32_t>(key.substr(separator + 1)).value_or(0));
}

MailRefs extended(Store& store, std::vector<std::string> keys, std::span<const MailSummary> summaries) {
  return mapped(assistant::shown_mail_keys(std::move(keys), summaries),
                [&](std::string_view key) { return parse_mail_key(store, key); });
}

// On one line, so that no mail can pass for another entry of the list.
std::string mail_line(std::optional<std::size_t> number, std::string_view sender, std::string_view subject) {
  // Each line goes into the model's prompt, which a sender's name or subject of any length would fill.
  constexpr std::size_t sender_chars = 100;
  constexpr std::size_t subject_chars = 300;
  return fmt::format("{} · De : {} · Objet : {}",
                     number ? fmt::format("n° {}", *number) : "sans numéro (laisse numbers vide)",
                     text::ellipsize(text::collapse_spaces(sender), sender_chars),
                     text::ellipsize(text::collapse_spaces(subject), subject_chars));
}

// For the messages written before the later ones reached the chat, or that answer an earlier digest.
constexpr std::size_t numberings_kept = 5;

// A mail that is no longer current keeps its number, which leads nowhere.
MailRefs without_stale(Store& store, MailRefs mails) {
  for (MailRef& mail : mails) {
    if (!is_current(store, mail)) mail.uid = 0;
  }
  return mails;
}

// What `send_to_chat` answers for a message whose id Telegram did not give.
constexpr int64_t unknown_message = 0;

// The `shown_in` of what a message showed, from what `send_to_chat` answered for it. Without a linked chat,
// nobody has read it: it holds from the start, as in a new chat.
std::optional<int64_t> placed(std::optional<int64_t> sent) {
  return !sent ? 0 : *sent == unknown_message ? std::nullopt : sent;
}

// What the chat showed outlives Plivet: a message that answers a point sent before Plivet last stopped means
// the mails that this point showed or named, which numbers given afresh would not. Each list is read back at
// its first use.
struct KeptList {
  Guarded<std::vector<Numbering>>& list;
  std::string_view key;
};

KeptList kept_numberings(const Services& services) {
  return {services.state.remote.numberings, store::keys::numberings};
}

KeptList kept_namings(const Services& services) {
  return {services.state.remote.namings, store::keys::namings};
}

Guarded<std::vector<Numbering>>::Access read_back(Store& store, KeptList kept) {
  auto list = kept.list.lock();
  if (list->empty()) {
    *list = store::read_setting<std::vector<Numbering>>(store, kept.key).value_or(std::vector<Numbering>());
    // None kept: what is in use holds from the start, as in a new chat.
    if (list->empty()) list->resize(1);
  }
  return list;
}

// Answers what `change(std::vector<Numbering>&)` answers, having stored the list if it changed it, before
// another change can come between.
template <class Change>
auto change_kept(Store& store, KeptList kept, Change change) {
  auto list = read_back(store, kept);
  const std::vector<Numbering> before = *list;
  auto save = [&] {
    if (*list != before) store::set_setting(store, kept.key, *list);
  };
  if constexpr (std::is_void_v<decltype(change(*list))>) {
    change(*list);
    save();
  } else {
    auto answer = change(*list);
    save();
    return answer;
  }
}

void keep_latest(std::vector<Numbering>& list, Numbering latest) {
  list.push_back(std::move(latest));
  if (list.size() > numberings_kept) list.erase(list.begin());
}

// `sent` is what `send_to_chat` answered for the message that showed the mails.
void restart_numbering(const Services& services, const std::vector<const MailSummary*>& shown,
                       std::span<const MailSummary> summaries, std::optional<int64_t> sent) {
  const std::optional<int64_t> shown_in = placed(sent);
  MailRefs numbered = extended(services.store, mapped(shown, &MailSummary::key), summaries);
  change_kept(services.store, kept_numberings(services), [&](std::vector<Numbering>& numberings) {
    keep_latest(numberings, Numbering{shown_in, std::move(numbered)});
  });
  if (shown.size() == 1) {
    MailRef named = mail_of(services.store, *shown.front());
    change_kept(services.store, kept_namings(services), [&](std::vector<Naming>& namings) {
      keep_latest(namings, Naming{shown_in, {std::move(named)}});
    });
  }
}

MailRefs extend(Store& store, MailRefs& mails, std::span<const MailSummary> summaries) {
  return mails = extended(store, mapped(without_stale(store, mails), mail_key), summaries);
}

// The latest numbering or naming that had reached the chat by that message. Telegram numbers the messages of
// a chat in the order it takes them, whoever writes them.
Numbering* shown_at(std::vector<Numbering>& list, std::optional<int64_t> seen_up_to) {
  if (list.size() == 1) return &list.back();
  for (auto shown = list.rbegin(); shown != list.rend(); ++shown) {
    if (!shown->shown_in || !seen_up_to) return nullptr;
    if (*shown->shown_in <= *seen_up_to) return &*shown;
  }
  return nullptr;
}

// The numbers skipped on the way lead nowhere, as a stale mail's do.
void place_at(MailRefs& mails, std::size_t number, const MailRef& mail) {
  if (mails.size() < number) mails.resize(number);
  mails[number - 1] = mail;
}

// The messages after the answer go by the latest numbering, so a mail that gets a number in an earlier one
// takes the same in both: its number in the latest, unless the earlier already reaches that number (a mail of
// its own, or one it skipped), and then one past the end of both.
void number_alike(MailRefs& earlier, MailRefs& latest, const MailRef& mail, std::size_t number) {
  if (contains(earlier, mail)) return;
  if (number <= earlier.size()) {
    number = std::max(earlier.size(), latest.size()) + 1;
    place_at(latest, number, mail);
  }
  place_at(earlier, number, mail);
}

}  // namespace

MailRef inbox_mail(Store& store, std::string_view account_id, uint32_t uid) {
  const FolderState state = store::folder_state(store, account_id, inbox_folder).value_or(FolderState{});
  return {std::string(account_id), uid, state.uid_validity};
}

bool is_current(Store& store, const MailRef& mail) {
  return mail == inbox_mail(store, mail.account_id, mail.uid);
}

std::string mail_key(const MailRef& mail) {
  return fmt::format("{}|{}", mail.account_id, mail.uid);
}

MailRef mail_of(Store& store, const MailSummary& summary) {
  return parse_mail_key(store, summary.key);
}

std::optional<MailRow> find_inbox_row(Store& store, const MailRef& mail) {
  if (!is_current(store, mail)) return std::nullopt;
  return store::find_mail_row(store, mail.account_id, inbox_folder, mail.uid);
}

MailRefs resolve_numbers(const MailRefs& numbered, const std::vector<std::size_t>& numbers) {
  MailRefs mails;
  for (std::size_t number : numbers) {
    if (number >= 1 && number <= numbered.size()) mails.push_back(numbered[number - 1]);
  }
  return mails;
}

std::optional<std::size_t> number_of(const MailRefs& numbered, const MailRef& mail) {
  const auto found = std::ranges::find(numbered, mail);
  if (found == numbered.end()) return std::nullopt;
  return static_cast<std::size_t>(found - numbered.begin()) + 1;
}

void send_new_numbering(const Services& services, std::string_view text,
                        const std::vector<const MailSummary*>& shown,
                        std::span<const MailSummary> summaries) {
  std::optional<int64_t> sent;
  try {
    sent = send_to_chat(services, text);
  } catch (const telegram::Unanswered&) {
    restart_numbering(services, shown, summaries, unknown_message);
    throw;
  }
  restart_numbering(services, shown, summaries, sent);
}

UnknownNumbers why_numbers_unknown(const Services& services, std::optional<int64_t> seen_up_to) {
  const bool latest_placed =
      read_back(services.store, kept_numberings(services))->back().shown_in.has_value();
  return latest_placed && seen_up_to ? UnknownNumbers::earlier : UnknownNumbers::unconfirmed;
}

void keep_numbers_for_new_chat(const Services& services) {
  change_kept(services.store, kept_numberings(services), [](std::vector<Numbering>& numberings) {
    numberings = {{.shown_in = 0, .mails = std::move(numberings.back().mails)}};
  });
  change_kept(services.store, kept_namings(services), [](std::vector<Naming>& namings) {
    Naming latest = std::move(namings.back());
    // One that may never have been read stays unknown there.
    namings = latest.shown_in ? std::vector<Naming>{{.shown_in = 0, .mails = std::move(latest.mails)}}
                              : std::vector<Naming>{{}, std::move(latest)};
  });
}

std::optional<MailRefs> numbers_seen(const Services& services, std::optional<int64_t> seen_up_to,
                                     std::span<const MailSummary> summaries) {
  return change_kept(services.store, kept_numberings(services),
                     [&](std::vector<Numbering>& numberings) -> std::optional<MailRefs> {
                       Numbering* seen = shown_at(numberings, seen_up_to);
                       if (!seen) return std::nullopt;
                       // The user never saw the numbers that an earlier numbering would give now.
                       if (seen != &numberings.back()) return without_stale(services.store, seen->mails);
                       return extend(services.store, seen->mails, summaries);
                     });
}

void number_new_mails(const Services& services, std::optional<int64_t> seen_up_to, const MailRefs& mails,
                      std::span<const MailSummary> summaries) {
  change_kept(services.store, kept_numberings(services), [&](std::vector<Numbering>& numberings) {
    MailRefs& latest = numberings.back().mails;
    extend(services.store, latest, summaries);
    Numbering* seen = shown_at(numberings, seen_up_to);
    if (!seen || seen == &numberings.back()) return;
    for (const MailRef& mail : mails) {
      if (auto number = number_of(latest, mail)) number_alike(seen->mails, latest, mail, *number);
    }
  });
}

std::optional<MailRefs> named_last(const Services& services, std::optional<int64_t> seen_up_to) {
  auto namings = read_back(services.store, kept_namings(services));
  const Naming* seen = shown_at(*namings, seen_up_to);
  if (!seen) return std::nullopt;
  return seen->mails;
}

void name_mails(const Services& services, MailRefs mails, std::optional<int64_t> seen_up_to) {
  change_kept(services.store, kept_namings(services), [&](std::vector<Naming>& namings) {
    // Those that came between what its writer had read and this answer. One held from the start was read by
    // all, and one that may never have been read gives way to the mails named now.
    const bool crossed = std::ranges::any_of(namings, [&](const Naming& naming) {
      return naming.shown_in && *naming.shown_in != 0 && (!seen_up_to || *naming.shown_in > *seen_up_to);
    });
    if (crossed) return keep_latest(namings, Naming{std::nullopt, std::move(mails)});
    namings = {{.shown_in = 0, .mails = std::move(mails)}};
  });
}

std::vector<std::string> numbered_mail_lines(const MailRefs& mails, const MailRefs& numbered,
                                             std::span<const MailSummary> summaries) {
  std::vector<std::string> lines;
  for (const MailRef& mail : mails) {
    const auto number = number_of(numbered, mail);
    const MailSummary* summary = find_by(summaries, &MailSummary::key, mail_key(mail));
    if (number && summary) lines.push_back(mail_line(number, summary->sender, summary->subject));
  }
  return lines;
}

std::vector<std::string> mail_list_for_prompt(Store& store, const MailRefs& mails, const MailRefs& numbered) {
  std::vector<std::string> lines;
  for (const MailRef& mail : mails) {
    const auto row = best_effort([&] { return find_inbox_row(store, mail); }).value_or(std::nullopt);
    if (!row) continue;
    lines.push_back(mail_line(number_of(numbered, mail), row->email.from.shown_name(), row->email.subject));
  }
  return lines;
}

}  // namespace plivet::remote
