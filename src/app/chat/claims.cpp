#include "app/chat/claims.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::chat {
namespace {

struct Claim {
  std::vector<std::string_view> phrases;
  bool (*is_done_by)(const ChatStep&);
};

template <class... Tools>
bool runs(const ChatStep& step, Tools... tools) {
  return ((step.tool == tools) || ...);
}

const Claim claims[] = {
    {{"j'ai préparé", "je t'ai préparé", "j'ai rédigé", "je t'ai rédigé", "j'ai écrit ta réponse",
      "dans tes brouillons"},
     [](const ChatStep& step) { return runs(step, "plivet_draft_reply", "plivet_write_email"); }},
    {{"j'ai envoyé", "c'est envoyé", "je l'ai envoyé"}, [](const ChatStep& step) { return step.sends; }},
    {{"j'ai rangé", "j'ai classé", "j'ai déplacé", "je l'ai rangé"},
     [](const ChatStep& step) {
       return runs(step, "plivet_move_message", "plivet_move_server_messages", "plivet_move_folder_contents",
                   "plivet_move_server_folder_contents");
     }},
    {{"j'ai marqué", "marqué comme traité"},
     [](const ChatStep& step) { return runs(step, "plivet_mark_handled"); }},
};

}  // namespace

std::optional<std::string_view> claimed_action(std::string_view reply, const std::vector<ChatStep>& steps) {
  const std::string said = text::replace_all(text::lower(reply), "’", "'");
  const std::vector<ChatStep> done = filtered(steps, &ChatStep::ok);
  for (const Claim& claim : claims) {
    const auto* phrase =
        find_first(claim.phrases, [&](std::string_view words) { return text::contains(said, words); });
    if (phrase && std::ranges::none_of(done, claim.is_done_by)) return *phrase;
  }
  return std::nullopt;
}

std::string account_of(const std::vector<ChatStep>& steps) {
  const auto labels = mapped(filtered(steps, &ChatStep::ok), &ChatStep::label);
  if (labels.empty()) return "Je n'ai rien pu faire. Redis-moi ce que tu veux.";
  return fmt::format("Fait : {}.", text::lower(text::join(labels, ", ")));
}

}  // namespace plivet::chat
