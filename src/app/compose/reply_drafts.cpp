#include "app/compose/reply_drafts.hpp"

#include "app/compose/attachments.hpp"
#include "app/compose/recipients.hpp"
#include "app/store/listing.hpp"
#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::compose {
namespace {

// Runs `write` with the composer's mail's UID now, in one step with finding it.
template <class Write>
void write_draft(Store& store, const std::string& account_id, uint32_t uid, const MessageId& message_id,
                 Write write) {
  store.transaction(
      [&] { write(composer_mail_uid(store, account_id, std::nullopt, uid, message_id, reply_not_kept)); });
}

// A draft goes once it holds nothing: a text cleared to be typed again keeps the files and the copies.
void remove_if_empty(Store& store, const std::string& account_id, uint32_t uid) {
  std::optional<ReplyDraft> draft = reply_drafts::find(store, account_id, uid);
  if (draft && text::is_blank(draft->body) && draft->attachments.empty() && draft->cc.empty() &&
      draft->bcc.empty()) {
    reply_drafts::remove(store, account_id, uid);
  }
}

}  // namespace

void store_reply_draft(Store& store, const std::string& account_id, uint32_t uid, const std::string& body,
                       const std::optional<std::string>& ai_draft,
                       const std::optional<std::string>& instruction, const MessageId& message_id,
                       std::optional<bool> reply_all, std::optional<bool> signature) {
  write_draft(store, account_id, uid, message_id, [&](uint32_t current) {
    if (!text::is_blank(body) || reply_drafts::find(store, account_id, current)) {
      reply_drafts::save(store, account_id, current, body, ai_draft, instruction);
      reply_drafts::set_choices(store, account_id, current, reply_all, signature);
    }
    remove_if_empty(store, account_id, current);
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
    remove_if_empty(store, account_id, current);
  });
}

void keep_draft_copies(Store& store, const std::string& account_id, uint32_t uid,
                       const std::vector<std::string>& cc, const std::vector<std::string>& bcc,
                       const MessageId& message_id) {
  const Copies checked{parse_address_list(cc), parse_address_list(bcc)};
  write_draft(store, account_id, uid, message_id, [&](uint32_t current) {
    // Copies given to a reply before its text are kept as its text would be: a draft is begun for them.
    const bool copied = !checked.cc.empty() || !checked.bcc.empty();
    if (copied && !reply_drafts::find(store, account_id, current)) {
      reply_drafts::save(store, account_id, current, "", std::nullopt, std::nullopt);
    }
    reply_drafts::set_copies(store, account_id, current, checked.cc, checked.bcc);
    remove_if_empty(store, account_id, current);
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
