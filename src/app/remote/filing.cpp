#include "app/remote/filing.hpp"

#include "app/compose/sending.hpp"
#include "app/filing/filing.hpp"
#include "app/remote/drafts.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/decisions.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::remote {
namespace {

struct Destination {
  Place place;
  Bucket bucket;
  std::string_view label;
};

// Every place but the bin, which is on the server.
constexpr Destination destinations[] = {
    {Place::answer, Bucket::answer, "« À répondre »"},
    {Place::check, Bucket::check, "« À vérifier »"},
    {Place::filed, Bucket::filed, "« Rangés »"},
    {Place::handled, Bucket::filed, "« Rangés », marqué traité"},
    {Place::spam, Bucket::spam, "« Spam »"},
};

const Destination* destination_of(Place place) {
  return find_by(destinations, &Destination::place, place);
}

// Answers the mail's subject, on one line.
std::string file_one(const Services& services, const MailRef& mail, Place place) {
  Store& store = services.store;
  const auto read_row = [&] {
    return value_or_fail(find_inbox_row(store, mail), "mail introuvable : il a peut-être déjà été déplacé");
  };
  const Destination* destination = destination_of(place);
  if (!destination) {
    const MailRow row = read_row();
    filing::move_to_trash(services, mail.account_id, {mail.uid}, inbox_folder);
    return text::collapse_spaces(row.email.subject);
  }
  // The reply mark and the place change together, or neither does. The row is read inside, so that a mail
  // that another process moved or deleted meanwhile is not given a place, nor a choice made meanwhile undone.
  return store.transaction([&] {
    MailRow row = read_row();
    if (place == Place::answer) store::unmark_replied(store, mail.account_id, mail.uid);
    if (place == Place::handled) store::mark_replied(store, mail.account_id, inbox_folder, mail.uid);
    row.choice.bucket = destination->bucket;
    store::set_mail_choice(store, mail.account_id, mail.uid, row.choice);
    return text::collapse_spaces(row.email.subject);
  });
}

void announce_changes(const Services& services, const MailRefs& mails) {
  std::vector<std::string> accounts = mapped(mails, &MailRef::account_id);
  accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
  for (const std::string& account_id : accounts) compose::emit_mail_filed(services, account_id);
}

}  // namespace

std::optional<MailRefs> mails_to_file(const Services& services, const MailRefs& numbered,
                                      const assistant::Numbers& numbers, std::optional<int64_t> seen_up_to) {
  if (numbers) return resolve_numbers(numbered, *numbers);
  return named_last(services, seen_up_to);
}

FileOutcome file_mail(const Services& services, const MailRefs& mails, Place place,
                      std::optional<int64_t> seen_up_to) {
  FileOutcome outcome;
  for (const MailRef& mail : mails) {
    try {
      outcome.done.push_back(fmt::format("« {} »", file_one(services, mail, place)));
    } catch (const Error& error) {
      outcome.errors.emplace_back(error.what());
    }
  }
  drop_pending_drafts(services, mails);
  name_mails(services, mails, seen_up_to);
  announce_changes(services, mails);
  return outcome;
}

std::string filed_sentence(const FileOutcome& outcome, Place place) {
  if (outcome.done.empty()) return "rien n'a bougé.";
  const std::string subjects = text::join(outcome.done, ", ");
  const Destination* destination = destination_of(place);
  return destination ? fmt::format("rangé dans {} : {}.", destination->label, subjects)
                     : fmt::format("mis à la corbeille (récupérable) : {}.", subjects);
}

}  // namespace plivet::remote
