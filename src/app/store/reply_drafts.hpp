#pragma once

#include "app/store/store.hpp"
#include "core/replies.hpp"

// One draft at most for each mail of an inbox. Changing or removing a draft that does not exist does nothing.
namespace plivet::reply_drafts {

// An absent `ai_draft` or `instruction` leaves the stored one, like the attachments and the copies; a new
// `ai_draft` comes with its own instruction, or none. Fails with `store::no_such_account` once the account
// is removed.
void save(Store& store, std::string_view account_id, uint32_t uid, std::string_view body,
          const std::optional<std::string>& ai_draft, const std::optional<std::string>& instruction);
void remove(Store& store, std::string_view account_id, uint32_t uid);
// Also where a renumbering of the inbox has set the draft aside with its mail.
void remove_at(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid);

void set_attachments(Store& store, std::string_view account_id, uint32_t uid,
                     const std::vector<std::string>& paths);
void set_copies(Store& store, std::string_view account_id, uint32_t uid, const std::vector<std::string>& cc,
                const std::vector<std::string>& bcc);
// An absent choice leaves the stored one.
void set_choices(Store& store, std::string_view account_id, uint32_t uid, std::optional<bool> reply_all,
                 std::optional<bool> signature);

// Of every account, the most recently saved first. Those that a renumbered inbox has set aside wait unlisted.
std::vector<ReplyDraft> list(Store& store);
std::optional<ReplyDraft> find(Store& store, std::string_view account_id, uint32_t uid);
// Only one whose text is not just what the model wrote, and which another attempt of the model would lose.
std::optional<ReplyDraft> find_edited(Store& store, std::string_view account_id, uint32_t uid);
// One that the user has written since the model was asked to write over `asked_over`: the user may write
// while the model does, and that text is theirs to keep.
std::optional<ReplyDraft> find_edited_since(Store& store, std::string_view account_id, uint32_t uid,
                                            const std::optional<std::string>& asked_over);
bool is_edited(const ReplyDraft& draft);

}  // namespace plivet::reply_drafts
