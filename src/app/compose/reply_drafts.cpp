#include "app/compose/reply_drafts.hpp"

#include "app/compose/attachments.hpp"
#include "app/compose/recipients.hpp"
#include "app/store/listing.hpp"
#include "app/store/mail_cache.hpp"
#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::compose {
namespace {

constexpr std::string_view renumbered_inbox =
    "le serveur a renuméroté la boîte de réception depuis que cette réponse est ouverte : elle n'est plus "
    "gardée. Copie-la, relève le compte, puis rouvre le mail.";

// The UID under which the inbox keeps the composer's mail now. Once the inbox is numbered afresh, the mail
// has none until it is stored again, and the composer's UID may already be another mail's, or become one.
uint32_t current_uid(Store& store, const std::string& account_id, uint32_t uid, const MessageId& message_id) {
  if (!message_id) return uid;
  const std::optional<MailRow> stored =
      store::find_stored_mail(store, account_id, inbox_folder, uid, store::Unreadable::left_out);
  if (stored && stored->email.message_id == message_id) return uid;
  const std::vector<MailRow> found =
      store::find_by_message_ids(store, account_id, inbox_folder, {*message_id});
  if (!found.empty()) return found.front().uid;
  if (stored || store::awaits_renumbered_mail(store, account_id, inbox_folder, uid)) fail(renumbered_inbox);
  // The mail has left the inbox, whose UIDs are never given again under one numbering: its draft waits there
  // for an undo of the move.
  return uid;
}

// Runs `write` with the composer's mail's UID now, in one step with finding it.
template <class Write>
void write_draft(Store& store, const std::string& account_id, uint32_t uid, const MessageId& message_id,
                 Write write) {
  store.transaction([&] { write(current_uid(store, account_id, uid, message_id)); });
}

}  // namespace

void store_reply_draft(Store& store, const std::string& account_id, uint32_t uid, const std::string& body,
                       const std::optional<std::string>& ai_draft,
                       const std::optional<std::string>& instruction, const MessageId& message_id) {
  write_draft(store, account_id, uid, message_id, [&](uint32_t current) {
    if (text::is_blank(body)) {
      reply_drafts::remove(store, account_id, current);
    } else {
      reply_drafts::save(store, account_id, current, body, ai_draft, instruction);
    }
  });
}

void delete_reply_draft(Store& store, const std::string& account_id, uint32_t uid,
                        const MessageId& message_id) {
  write_draft(store, account_id, uid, message_id,
              [&](uint32_t current) { reply_drafts::remove(store, account_id, current); });
}

void keep_draft_attachments(Store& store, const std::string& account_id, uint32_t uid,
                            const std::vector<std::string>& paths, const MessageId& message_id) {
  write_draft(store, account_id, uid, message_id, [&](uint32_t current) {
    std::optional<ReplyDraft> draft = reply_drafts::find(store, account_id, current);
    if (!draft) return;
    auto is_kept = [&](const std::string& path) { return contains(paths, path); };
    reply_drafts::set_attachments(store, account_id, current, filtered(draft->attachments, is_kept));
  });
}

void keep_draft_copies(Store& store, const std::string& account_id, uint32_t uid,
                       const std::vector<std::string>& cc, const std::vector<std::string>& bcc,
                       const MessageId& message_id) {
  const Copies checked{parse_address_list(cc), parse_address_list(bcc)};
  write_draft(store, account_id, uid, message_id, [&](uint32_t current) {
    reply_drafts::set_copies(store, account_id, current, checked.cc, checked.bcc);
  });
}

std::vector<DraftFile> reply_draft_files(Store& store, const std::string& account_id, uint32_t uid) {
  std::optional<ReplyDraft> draft = reply_drafts::find(store, account_id, uid);
  if (!draft) return {};
  auto path = draft->attachments.begin();
  return mapped(load_attachment_files(draft->attachments), [&](const Attachment& file) {
    return DraftFile{*path++, file.name, file.data.size(), base64_encode(file.data)};
  });
}

std::vector<ListedReplyDraft> list_reply_drafts(Store& store) {
  std::vector<ListedReplyDraft> listed;
  for (ReplyDraft& draft : reply_drafts::list(store)) {
    std::optional<MailRow> mail = store::find_stored_mail(store, draft.account_id, inbox_folder, draft.uid,
                                                          store::Unreadable::left_out);
    // The draft of a mail that has left the inbox is kept: it follows the mail when it comes back.
    if (mail && !mail->replied) {
      listed.push_back({std::move(*mail), std::move(draft.body), mapped(draft.attachments, attachment_name),
                        draft.updated_at});
    }
  }
  return listed;
}

}  // namespace plivet::compose
