#include "app/bridge/command_table.hpp"
#include "app/compose/ai_drafts.hpp"
#include "app/compose/contacts.hpp"
#include "app/compose/identity.hpp"
#include "app/compose/replies.hpp"
#include "app/compose/reply_drafts.hpp"
#include "app/compose/sending.hpp"
#include "app/compose/server_drafts.hpp"
#include "app/scheduled/scheduling.hpp"
#include "app/scheduled/worker.hpp"
#include "app/store/scheduled_sends.hpp"
#include "app/store/signatures.hpp"

namespace plivet::bridge {

Commands compose_commands() {
  return {
      command("compose_send", Async, compose::compose_send, "mail"),
      command("compose_draft", Async, compose::compose_draft, "mail"),
      command("discard_draft", Async, compose::discard_draft, "accountId", "folder", "uid"),
      command("draft_bcc", Async, compose::draft_bcc, "accountId", "folder", "uid"),
      command("known_contacts", Sync, compose::known_contacts),

      command("reply_preview", Sync, compose::reply_preview, "accountId", "uid", "folder"),
      command("draft_reply", Async, compose::draft_reply, "accountId", "uid", "providerId", "instruction",
              "folder", "messageId"),
      command("send_reply", Async, compose::send_reply, "accountId", "uid", "body", "aiDraft", "instruction",
              "replyAll", "files", "folder", "signature", "cc", "bcc", "messageId"),
      command("mark_handled", Sync, compose::mark_handled, "accountId", "uid", "handled"),

      command("list_reply_drafts", Sync, compose::list_reply_drafts),
      command("get_reply_draft", Sync, reply_drafts::find, "accountId", "uid"),
      command("save_reply_draft", Sync, compose::store_reply_draft, "accountId", "uid", "body", "aiDraft",
              "instruction", "messageId", "replyAll", "signature"),
      command("delete_reply_draft", Sync, compose::delete_reply_draft, "accountId", "uid", "messageId"),
      command("reply_draft_files", Sync, compose::reply_draft_files, "accountId", "uid"),
      command("keep_reply_draft_attachments", Sync, compose::keep_draft_attachments, "accountId", "uid",
              "paths", "messageId"),
      command("keep_reply_draft_copies", Sync, compose::keep_draft_copies, "accountId", "uid", "cc", "bcc",
              "messageId"),

      command("get_signature", Sync, store::signature_settings, "accountId"),
      command("set_signature", Sync, compose::set_signature, "accountId", "html", "newMail", "replies"),
      command("preview_signature", Sync, compose::preview_signature, "html"),
      command("set_sender_name", Sync, compose::set_sender_name, "accountId", "name"),

      // A reopened draft is fetched from the server before its mail is stored.
      command("schedule_mail", Async, scheduled::schedule_mail, "mail", "sendAt"),
      command("schedule_reply", Sync, scheduled::schedule_reply, "accountId", "uid", "body", "aiDraft",
              "instruction", "replyAll", "files", "folder", "signature", "sendAt", "cc", "bcc", "messageId"),
      command("list_scheduled", Sync, store::list_scheduled_sends),
      command("cancel_scheduled", Sync, scheduled::cancel_scheduled, "id"),
      command("send_scheduled_now", Async, scheduled::send_scheduled_now, "id"),
  };
}

}  // namespace plivet::bridge
