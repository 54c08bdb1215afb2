#include "app/remote/drafts.hpp"

#include "app/compose/ai_drafts.hpp"
#include "app/compose/attachments.hpp"
#include "app/compose/replies.hpp"
#include "app/providers/lookup.hpp"
#include "app/remote/chat.hpp"
#include "app/remote/digest.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/accounts.hpp"
#include "app/store/reply_drafts.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/smtp/headers.hpp"

namespace plivet::remote {
namespace {

constexpr std::size_t most_drafts_at_once = 12;

std::optional<ReplyDraft> stored_draft(Store& store, const MailRef& mail) {
  return is_current(store, mail) ? reply_drafts::find(store, mail.account_id, mail.uid) : std::nullopt;
}

// The sender chooses both the name and Reply-To, so the address is always shown.
std::string recipient_text(const EmailMessage& mail) {
  const std::string address = smtp::reply_recipient(mail);
  const std::string name = text::collapse_spaces(mail.from.name.value_or(""));
  return address == mail.from.email && !name.empty() ? fmt::format("{} <{}>", name, address) : address;
}

ReplyDraft write_draft(const Services& services, const AccountConfig& account, const MailRow& row,
                       const std::optional<std::string>& instruction) {
  Store& store = services.store;
  const auto waiting = reply_drafts::find(store, account.id, row.uid);
  if (!instruction && waiting && reply_drafts::is_edited(*waiting)) return *waiting;
  // Asked for a new version, the model writes over this text, and no other.
  const auto asked_over = waiting ? std::optional(waiting->body) : std::nullopt;

  const std::string body =
      compose::draft_reply_with(services, *providers::resolve_provider(services), account, row, instruction);
  return store.transaction([&] {
    if (!reply_drafts::find_edited_since(store, account.id, row.uid, asked_over))
      reply_drafts::save(store, account.id, row.uid, body, body, instruction);
    return value_or_fail(reply_drafts::find(store, account.id, row.uid), "brouillon introuvable");
  });
}

// On one line, so that no subject can pass for more of the card or for another one.
RemoteDraft draft_of(const MailRef& mail, const MailRow& row, const ReplyDraft& stored) {
  return {.mail = mail,
          .to = recipient_text(row.email),
          .subject = text::collapse_spaces(smtp::reply_subject(row.email.subject)),
          .body = stored.body,
          .cc = stored.cc,
          .bcc = stored.bcc,
          .attachments = stored.attachments};
}

RemoteDraft create_draft(const Services& services, const MailRef& mail,
                         const std::optional<std::string>& instruction) {
  const AccountConfig account = store::require_account(services.store, mail.account_id);
  const MailRow row = value_or_fail(find_inbox_row(services.store, mail), "mail introuvable");
  return draft_of(mail, row, write_draft(services, account, row, instruction));
}

std::string card(std::string_view title, const RemoteDraft& draft) {
  std::string text = fmt::format("{} · à {} · {}\n", title, draft.to, draft.subject);
  auto add_line = [&](std::string_view label, const std::vector<std::string>& items) {
    if (!items.empty()) text += fmt::format("{} : {}\n", label, text::join(items, ", "));
  };
  add_line("Copie", draft.cc);
  add_line("Copie cachée", draft.bcc);
  add_line("Pièces jointes", draft.attachments);
  return text + draft.body;
}

// What would leave now for the mail: nothing once it is answered, or its draft sent or thrown away.
std::optional<std::pair<RemoteDraft, ReplyDraft>> draft_as_stored(Store& store, const MailRef& mail) {
  const auto row = find_inbox_row(store, mail);
  const auto stored = stored_draft(store, mail);
  if (!row || !stored || row->replied) return std::nullopt;
  return std::pair{draft_of(mail, *row, *stored), *stored};
}

// The user agreed to the card, so a draft that has been edited since, in the window or by an agent, stays.
// It is read once the reply holds the mail, so that no reply sent from elsewhere meanwhile is followed by it.
void send_shown_draft(const Services& services, const RemoteDraft& shown) {
  auto check = [&](compose::Reply& reply) {
    // Its UID may name another mail now; its draft waits aside until the mail is stored again.
    if (!is_current(services.store, shown.mail))
      fail("le serveur a renuméroté la boîte de réception depuis : rien n'est parti, prépare-le à nouveau");
    const auto now = draft_as_stored(services.store, shown.mail);
    if (!now) fail("déjà envoyé, jeté ou traité dans Plivet : rien n'est reparti");
    if (now->first != shown) fail("modifié pendant l'envoi : rien n'est parti, prépare-le à nouveau");
    reply.text.ai_draft = now->second.ai_draft;
    reply.attachments = compose::load_attachment_files(shown.attachments);
  };
  compose::send_reply_mail(services,
                           {.account_id = shown.mail.account_id,
                            .uid = shown.mail.uid,
                            .text = {.body = shown.body},
                            .copies = {shown.cc, shown.bcc}},
                           check);
}

std::string renewed_card(const NumberedDraft& renewed) {
  return card(fmt::format("Réponse {}, nouvelle version", renewed.number), renewed.draft);
}

std::string send_prompt(const std::vector<NumberedDraft>& drafts) {
  auto number = [](const NumberedDraft& one) { return std::to_string(one.number); };
  return fmt::format("Rien ne part tant que tu n'as pas écrit « envoie {} ».",
                     text::join(mapped(drafts, number), " et "));
}

}  // namespace

MailRefs mails_to_answer(Store& store, const MailRefs& numbered, const assistant::Numbers& numbers) {
  if (numbers) return resolve_numbers(numbered, *numbers);
  const std::vector<MailSummary> summaries = inbox_summaries(store);
  auto waiting = assistant::mails_in_bucket(summaries, Bucket::answer);
  keep_first(waiting, most_drafts_at_once);
  return mapped(waiting, [&](const MailSummary* summary) { return mail_of(store, *summary); });
}

Drafts draft_replies(const Services& services, const MailRefs& mails,
                     const std::optional<std::string>& instruction) {
  Drafts drafts;
  for (const MailRef& mail : mails) {
    // A mail has one stored draft: a second card would show a text that can no longer be sent.
    if (find_by(drafts, &RemoteDraft::mail, mail)) continue;
    best_effort(fmt::format("[assistant] brouillon {}", mail.uid),
                [&] { drafts.push_back(create_draft(services, mail, instruction)); });
  }
  return drafts;
}

void make_pending(const Services& services, const Drafts& drafts, std::optional<int64_t> seen_up_to) {
  name_mails(services, mapped(drafts, &RemoteDraft::mail), seen_up_to);
  *services.state.remote.drafts.lock() = drafts;
}

std::string draft_cards(const Drafts& drafts) {
  std::string cards;
  for (std::size_t index = 0; index < drafts.size(); ++index) {
    cards += card(fmt::format("Réponse {}", index + 1), drafts[index]) + "\n\n";
  }
  const bool single = drafts.size() == 1;
  return cards + fmt::format("Rien ne part tant que tu n'as pas écrit {}. Tu peux aussi me demander {}.",
                             single ? "« envoie »" : "« envoie tout » ou « envoie la 1 »",
                             single ? "de la changer" : "d'en changer une");
}

std::optional<std::string> revise_draft(const Services& services, std::size_t number,
                                        const std::string& instruction, std::optional<int64_t> seen_up_to) {
  RemoteState& state = services.state.remote;
  const auto selected = select_drafts(state.drafts.copy(), std::vector{number});
  if (selected.empty()) return std::nullopt;

  const RemoteDraft& earlier = selected.front().draft;
  const NumberedDraft revised{number, create_draft(services, earlier.mail, instruction)};
  name_mails(services, {revised.draft.mail}, seen_up_to);
  std::ranges::replace(*state.drafts.lock(), earlier, revised.draft);
  return fmt::format("{}\n\n{}", renewed_card(revised), send_prompt({revised}));
}

void cancel_drafts(const Services& services) {
  services.state.remote.drafts.lock()->clear();
}

void drop_pending_drafts(const Services& services, const MailRefs& mails) {
  std::erase_if(*services.state.remote.drafts.lock(),
                [&](const RemoteDraft& draft) { return contains(mails, draft.mail); });
}

std::optional<std::string> renumbered_cards(const Drafts& before, const Drafts& after) {
  const bool only_some_left =
      std::ranges::all_of(after, [&](const RemoteDraft& one) { return contains(before, one); });
  const bool kept_their_places =
      after.size() <= before.size() && std::equal(after.begin(), after.end(), before.begin());
  if (after.empty() || !only_some_left || kept_their_places) return std::nullopt;
  return fmt::format("{}\n\n{}", signed_text("les réponses en attente ont changé de numéro :"),
                     draft_cards(after));
}

std::vector<NumberedDraft> select_drafts(const Drafts& drafts, const assistant::Numbers& numbers) {
  std::vector<NumberedDraft> selected;
  if (!numbers) {
    for (const RemoteDraft& draft : drafts) selected.push_back({selected.size() + 1, draft});
    return selected;
  }
  for (std::size_t number : *numbers) {
    // Never twice: after a send whose outcome is unknown, the stored draft is still there.
    const bool repeated = find_by(selected, &NumberedDraft::number, number);
    if (number >= 1 && number <= drafts.size() && !repeated) selected.push_back({number, drafts[number - 1]});
  }
  return selected;
}

std::vector<NumberedDraft> renew_changed_drafts(const Services& services,
                                                const std::vector<NumberedDraft>& selected) {
  std::vector<NumberedDraft> renewed;
  for (const auto& [number, shown] : selected) {
    const auto now = draft_as_stored(services.store, shown.mail);
    if (now && now->first != shown) renewed.push_back({number, now->first});
  }
  auto pending = services.state.remote.drafts.lock();
  for (const NumberedDraft& one : renewed) {
    std::ranges::replace_if(
        *pending, [&](const RemoteDraft& draft) { return draft.mail == one.draft.mail; }, one.draft);
  }
  return renewed;
}

std::string renewed_cards(const std::vector<NumberedDraft>& renewed) {
  return text::join(mapped(renewed, renewed_card), "\n\n") + "\n\n" + send_prompt(renewed);
}

std::string send_drafts(const Services& services, const std::vector<NumberedDraft>& selected) {
  if (selected.empty()) return "aucun brouillon à envoyer. Demande-moi d'abord de préparer les réponses.";
  drop_pending_drafts(services, mapped(selected, [](const NumberedDraft& one) { return one.draft.mail; }));

  std::vector<std::string> sent;
  std::vector<std::string> failures;
  for (const auto& [number, draft] : selected) {
    try {
      send_shown_draft(services, draft);
      sent.push_back(std::to_string(number));
    } catch (const Error& error) {
      failures.push_back(fmt::format("n° {} : {}", number, error.what()));
    }
  }
  const std::string report = fmt::format("envoyé : {}.", sent.empty() ? "aucun" : text::join(sent, ", "));
  return failures.empty() ? report : fmt::format("{}\nÉchec : {}", report, text::join(failures, " · "));
}

}  // namespace plivet::remote
