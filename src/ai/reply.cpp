#include "ai/reply.hpp"

#include "ai/texts.hpp"
#include "ai/triage_prompt.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::ai::reply {
namespace {

constexpr std::size_t max_body_chars = 4000;
constexpr std::size_t max_past_reply_chars = 1200;

// A starting point for the model, which fills the placeholders itself.
struct ReplyTemplate {
  Category category;
  std::string_view title;
  std::string_view guidance;
  std::string_view body;
};

constexpr ReplyTemplate templates[] = {
    {Category::quote_request, "Demande de devis",
     "Remercier, confirmer la bonne réception, lister les informations manquantes pour établir le devis, "
     "proposer un appel.",
     "Bonjour {{sender_name}},\n\nMerci pour votre demande concernant « {{subject}} ». Pour vous transmettre "
     "un devis précis, pourriez-vous me préciser :\n- \n\nJe reste disponible pour un échange "
     "téléphonique.\n\nBien cordialement,"},
    {Category::cold_outreach, "Démarchage — refus poli",
     "Décliner poliment et brièvement, sans laisser de porte ouverte.",
     "Bonjour {{sender_name}},\n\nMerci pour votre message. Nous ne sommes pas intéressés pour le "
     "moment.\n\nBonne journée,"},
    {Category::collaboration, "Proposition de collaboration",
     "Remercier, montrer de l'intérêt mesuré, demander une présentation plus détaillée et les modalités.",
     "Bonjour {{sender_name}},\n\nMerci pour votre proposition. Pourriez-vous m'en dire plus sur vos "
     "attentes, le calendrier et les modalités envisagées ?\n\nBien cordialement,"},
};

std::string style_section(const std::optional<std::string>& style) {
  auto wanted = text::non_blank(style);
  if (!wanted) return "";
  return fmt::format(
      "How the user wants their replies written (follow it unless the email clearly calls for "
      "otherwise):\n{}\n",
      *wanted);
}

// Their senders wrote the lines, and the model their summaries from the mails.
std::string earlier_mails_section(const std::vector<std::string>& lines) {
  if (lines.empty()) return "";
  auto cut = [](const std::string& line) {
    return text::ellipsize(text::defused_tags(line), 2 * header_chars);
  };
  return fmt::format("Earlier emails from this sender (context only):\n- {}\n",
                     text::join(mapped(lines, cut), "\n- "));
}

// The subject is the answered mail's, and what was sent may quote it: neither can end the block.
std::string past_reply_block(const PastReply& reply) {
  return fmt::format("<past_reply {}, re: « {} »{}{}>\n{}\n</past_reply>\n",
                     reply.same_sender ? "to this same sender" : "to another sender, same kind of email",
                     header_text(reply.subject),
                     reply.instruction ? fmt::format(", user instruction: « {} »", *reply.instruction) : "",
                     reply.corrected ? ", corrected by the user" : "",
                     text::defused_tags(text::first_chars(reply.sent, max_past_reply_chars)));
}

std::string past_replies_section(const std::vector<PastReply>& replies) {
  if (replies.empty()) return "";
  return "Replies the user already sent, most recent first. Reuse their tone, length, greeting, sign-off and "
         "recurring facts (prices, availability, links) when they still fit; the most recent wins. When the "
         "user corrected the AI draft, their version shows what they want. Never copy a reply blindly:\n" +
         text::join(mapped(replies, past_reply_block), "");
}

std::string template_section(std::optional<Category> category) {
  const ReplyTemplate* chosen = find_by(templates, &ReplyTemplate::category, category);
  if (!chosen) return "";
  return fmt::format("Reply type « {} » : {}\nStarting point:\n{}\n", chosen->title, chosen->guidance,
                     chosen->body);
}

std::string instruction_section(const std::optional<std::string>& instruction) {
  auto given = text::non_blank(instruction);
  if (!given) return "";
  return fmt::format("The user's instructions for this reply (they take priority): {}\n", *given);
}

// Its sender wrote all of it, and the user's word is one tag away.
std::string mail_block(const EmailMessage& mail) {
  return fmt::format("<email>\nFrom: {} <{}>\nDate: {}\nSubject: {}\n\n{}\n</email>",
                     header_text(mail.from.name.value_or("")), header_text(mail.from.email),
                     to_rfc3339(mail.date), header_text(mail.subject),
                     text::defused_tags(text::first_chars(mail.body_text, max_body_chars)));
}

std::string_view without_fences(std::string_view answer) {
  constexpr std::string_view fence = "```";
  answer = text::trim(answer);
  if (auto rest = text::strip_prefix(answer, fence)) {
    auto lines = text::split_first(*rest, "\n");
    answer = lines ? lines->second : *rest;
  }
  return text::trim(text::strip_suffix(answer, fence).value_or(answer));
}

}  // namespace

std::string generate_reply(const Provider& provider, std::string_view user_name, const EmailMessage& mail,
                           const ReplyContext& context, std::optional<Category> category,
                           const std::optional<std::string>& instruction) {
  std::string sections = style_section(context.style) + earlier_mails_section(context.earlier_mails) +
                         past_replies_section(context.past_replies) + template_section(category) +
                         instruction_section(instruction);
  std::string prompt =
      fmt::format(fmt::runtime(text::trim_end(texts::reply_prompt_txt)), user_name, sections);

  Completion completion = provider.complete({
      .messages = {{ChatRole::system, std::move(prompt)}, {ChatRole::user, mail_block(mail)}},
      .max_tokens = 2500,
      .temperature = 0.4F,
  });
  // A reply cut at the limit stops in mid-sentence, and nothing in it would tell the user.
  if (completion.truncated) throw AiError::truncated(completion.model);
  std::string_view draft = without_fences(completion.text);
  if (draft.empty()) throw AiError::unexpected("brouillon vide");
  return std::string(draft);
}

}  // namespace plivet::ai::reply
