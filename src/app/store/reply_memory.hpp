#pragma once

#include "app/store/store.hpp"
#include "core/replies.hpp"

// The replies that the user sent, and the style that they asked for: what the model drafts replies from.
namespace plivet::store {

struct SentReply {
  std::string account_id;
  // Of the mail that was answered; the sender's address is in lower case.
  std::string sender;
  std::optional<Category> category;
  std::string subject;
  std::optional<std::string> instruction;
  std::optional<std::string> ai_draft;
  std::string sent;
};

void remember_reply(Store& store, const SentReply& reply);

// From every account, the newest first: up to `count` replies to this sender, then as many to others in this
// category.
std::vector<PastReply> past_replies(Store& store, std::string_view sender, std::optional<Category> category,
                                    uint32_t count);

struct ReplyMemoryItem {
  int64_t id = 0;
  std::string sender;
  std::optional<Category> category;
  std::string subject;
  std::optional<std::string> instruction;
  bool corrected = false;  // the user changed the model's draft before sending it
  bool from_ai = false;
  std::string created_at;
};
PLIVET_RECORD(ReplyMemoryItem, id, sender, category, subject, instruction, corrected, from_ai, created_at)

// The 200 newest, the newest first.
std::vector<ReplyMemoryItem> list_reply_memory(Store& store);
void forget_reply(Store& store, int64_t id);

// Empty when there are none or they cannot be read.
WritingSettings load_writing_settings(Store& store);

}  // namespace plivet::store
