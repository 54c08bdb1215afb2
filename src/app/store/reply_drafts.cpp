#include "app/store/reply_drafts.hpp"

#include "app/store/accounts.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/email.hpp"

namespace plivet::reply_drafts {
namespace {

using Texts = std::vector<std::string>;
using Nullable = std::optional<std::string>;
using Choice = std::optional<bool>;
using Columns = std::tuple<std::string, uint32_t, std::string, Nullable, Nullable, Nullable, Nullable,
                           Nullable, std::string, Choice, Choice>;

constexpr std::string_view select_drafts =
    "SELECT account_id, uid, body, ai_draft, instruction, attachments, cc, bcc, updated_at, reply_all, "
    "signature FROM reply_drafts";

Nullable encode_list(const Texts& texts) {
  return texts.empty() ? std::nullopt : Nullable(json::write(texts));
}

Texts decode_list(const Nullable& column) {
  return column ? json::try_read<Texts>(*column).value_or(Texts{}) : Texts{};
}

ReplyDraft to_draft(const Columns& columns) {
  const auto& [account_id, uid, body, ai_draft, instruction, attachments, cc, bcc, updated_at, reply_all,
               signature] = columns;
  return {account_id,
          uid,
          body,
          ai_draft,
          instruction,
          decode_list(attachments),
          decode_list(cc),
          decode_list(bcc),
          updated_at,
          reply_all,
          signature};
}

}  // namespace

void save(Store& store, std::string_view account_id, uint32_t uid, std::string_view body,
          const std::optional<std::string>& ai_draft, const std::optional<std::string>& instruction) {
  // The model may have written it while the account was removed.
  store.transaction([&] {
    store::require_account_exists(store, account_id);
    store.execute(R"(
        INSERT INTO reply_drafts (account_id, folder, uid, body, ai_draft, instruction, updated_at)
        VALUES (?1, 'INBOX', ?2, ?3, ?4, ?5, CURRENT_TIMESTAMP)
        ON CONFLICT(account_id, folder, uid) DO UPDATE SET
          body = excluded.body,
          ai_draft = COALESCE(excluded.ai_draft, ai_draft),
          instruction = iif(excluded.ai_draft IS NULL, COALESCE(excluded.instruction, instruction),
                            excluded.instruction),
          updated_at = CURRENT_TIMESTAMP)",
                  account_id, uid, body, ai_draft, instruction);
  });
}

void remove(Store& store, std::string_view account_id, uint32_t uid) {
  remove_at(store, account_id, inbox_folder, uid);
}

void remove_at(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid) {
  store.execute("DELETE FROM reply_drafts WHERE account_id = ?1 AND folder = ?2 AND uid = ?3", account_id,
                folder, uid);
}

void set_attachments(Store& store, std::string_view account_id, uint32_t uid, const Texts& paths) {
  store.execute(
      "UPDATE reply_drafts SET attachments = ?3 WHERE account_id = ?1 AND folder = 'INBOX' AND uid = ?2",
      account_id, uid, encode_list(paths));
}

void set_copies(Store& store, std::string_view account_id, uint32_t uid, const Texts& cc, const Texts& bcc) {
  store.execute(
      "UPDATE reply_drafts SET cc = ?3, bcc = ?4 WHERE account_id = ?1 AND folder = 'INBOX' AND uid = ?2",
      account_id, uid, encode_list(cc), encode_list(bcc));
}

void set_choices(Store& store, std::string_view account_id, uint32_t uid, Choice reply_all,
                 Choice signature) {
  store.execute(R"(
      UPDATE reply_drafts SET reply_all = COALESCE(?3, reply_all), signature = COALESCE(?4, signature)
      WHERE account_id = ?1 AND folder = 'INBOX' AND uid = ?2)",
                account_id, uid, reply_all, signature);
}

std::vector<ReplyDraft> list(Store& store) {
  return mapped(
      store.query<Columns>(fmt::format("{} WHERE folder = 'INBOX' ORDER BY updated_at DESC", select_drafts)),
      to_draft);
}

std::optional<ReplyDraft> find(Store& store, std::string_view account_id, uint32_t uid) {
  auto columns = store.query_one<Columns>(
      fmt::format("{} WHERE account_id = ?1 AND folder = 'INBOX' AND uid = ?2", select_drafts), account_id,
      uid);
  return columns ? std::optional(to_draft(*columns)) : std::nullopt;
}

std::optional<ReplyDraft> find_edited(Store& store, std::string_view account_id, uint32_t uid) {
  auto draft = find(store, account_id, uid);
  return draft && is_edited(*draft) ? draft : std::nullopt;
}

std::optional<ReplyDraft> find_edited_since(Store& store, std::string_view account_id, uint32_t uid,
                                            const std::optional<std::string>& asked_over) {
  auto edited = find_edited(store, account_id, uid);
  return edited && edited->body != asked_over ? edited : std::nullopt;
}

bool is_edited(const ReplyDraft& draft) {
  return draft.body != draft.ai_draft && !text::is_blank(draft.body);
}

}  // namespace plivet::reply_drafts
