#include "app/store/reply_memory.hpp"

#include "app/store/settings.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::store {
namespace {

bool was_corrected(std::optional<std::string_view> ai_draft, std::string_view sent) {
  return ai_draft && text::trim(*ai_draft) != text::trim(sent);
}

}  // namespace

void remember_reply(Store& store, const SentReply& reply) {
  store.execute(R"(
      INSERT INTO reply_memory (account_id, sender, category, subject, instruction, ai_draft, sent)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))",
                reply.account_id, reply.sender, reply.category, reply.subject, reply.instruction,
                reply.ai_draft, reply.sent);
}

std::vector<PastReply> past_replies(Store& store, std::string_view sender, std::optional<Category> category,
                                    uint32_t count) {
  std::vector<PastReply> replies;
  uint32_t to_sender = 0;
  uint32_t to_others = 0;
  auto read = [&](Row row) {
    PastReply reply{
        .subject = row.next<std::string>(),
        .sent = row.next<std::string>(),
        .instruction = row.next<std::optional<std::string>>(),
        .same_sender = row.next<bool>(),
        .category = row.next<std::optional<Category>>(),
    };
    auto ai_draft = row.next<std::optional<std::string_view>>();
    reply.corrected = was_corrected(ai_draft, reply.sent);
    if (++(reply.same_sender ? to_sender : to_others) <= count) replies.push_back(std::move(reply));
  };
  store.for_each_readable(read, R"(
      SELECT subject, sent, instruction, sender = ?1, category, ai_draft FROM reply_memory
      WHERE sender = ?1 OR category = ?2 ORDER BY sender = ?1 DESC, id DESC)",
                          sender, category);
  return replies;
}

std::vector<ReplyMemoryItem> list_reply_memory(Store& store) {
  using ItemAndTexts = std::tuple<ReplyMemoryItem, std::optional<std::string>, std::string>;
  auto rows = store.query<ItemAndTexts>(R"(
      SELECT id, sender, category, subject, instruction, FALSE, ai_draft IS NOT NULL, created_at, ai_draft, sent
      FROM reply_memory ORDER BY id DESC LIMIT 200)");
  return mapped(rows, [](const ItemAndTexts& row) {
    auto [item, ai_draft, sent] = row;
    item.corrected = was_corrected(ai_draft, sent);
    return item;
  });
}

void forget_reply(Store& store, int64_t id) {
  store.execute("DELETE FROM reply_memory WHERE id = ?1", id);
}

WritingSettings load_writing_settings(Store& store) {
  return get_setting<WritingSettings>(store, keys::writing).value_or(WritingSettings{});
}

}  // namespace plivet::store
