#include "app/compose/reply_drafts.hpp"

#include "app/compose/attachments.hpp"
#include "app/compose/recipients.hpp"
#include "app/store/listing.hpp"
#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::compose {

void store_reply_draft(Store& store, const std::string& account_id, uint32_t uid, const std::string& body,
                       const std::optional<std::string>& ai_draft,
                       const std::optional<std::string>& instruction) {
  if (text::is_blank(body)) {
    reply_drafts::remove(store, account_id, uid);
  } else {
    reply_drafts::save(store, account_id, uid, body, ai_draft, instruction);
  }
}

void keep_draft_attachments(Store& store, const std::string& account_id, uint32_t uid,
                            const std::vector<std::string>& paths) {
  std::optional<ReplyDraft> draft = reply_drafts::find(store, account_id, uid);
  if (!draft) return;
  auto is_kept = [&](const std::string& path) { return contains(paths, path); };
  reply_drafts::set_attachments(store, account_id, uid, filtered(draft->attachments, is_kept));
}

void keep_draft_copies(Store& store, const std::string& account_id, uint32_t uid,
                       const std::vector<std::string>& cc, const std::vector<std::string>& bcc) {
  const Copies checked{parse_address_list(cc), parse_address_list(bcc)};
  reply_drafts::set_copies(store, account_id, uid, checked.cc, checked.bcc);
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
    // The draft of a mail that has left the inbox is kept, since undoing the move brings both back.
    if (mail && !mail->replied) {
      listed.push_back({std::move(*mail), std::move(draft.body), mapped(draft.attachments, attachment_name),
                        draft.updated_at});
    }
  }
  return listed;
}

}  // namespace plivet::compose
